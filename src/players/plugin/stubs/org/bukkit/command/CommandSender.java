package org.bukkit.command;

// Compile-only.
public interface CommandSender {
    boolean hasPermission(String name);
}
