package org.bukkit.plugin.java;

import java.io.File;
import java.util.logging.Logger;

import org.bukkit.Server;
import org.bukkit.command.Command;
import org.bukkit.command.CommandSender;

// Compile-only: the members the plugin calls or overrides. The server
// supplies the real class.
public abstract class JavaPlugin {
    public void onEnable() {
    }

    public void onDisable() {
    }

    public boolean onCommand(CommandSender sender, Command command, String label, String[] args) {
        return false;
    }

    public final Logger getLogger() {
        throw new UnsupportedOperationException();
    }

    public final File getDataFolder() {
        throw new UnsupportedOperationException();
    }

    public final Server getServer() {
        throw new UnsupportedOperationException();
    }
}
