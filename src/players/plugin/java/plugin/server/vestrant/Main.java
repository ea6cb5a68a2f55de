package plugin.server.vestrant;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.lang.reflect.Method;
import java.util.Collection;

import org.bukkit.Server;
import org.bukkit.command.Command;
import org.bukkit.command.CommandExecutor;
import org.bukkit.command.CommandSender;
import org.bukkit.entity.Player;
import org.bukkit.plugin.java.JavaPlugin;

/**
 * Writes the names of the online players to playerlist.txt in the data
 * folder when asked with "vestrantplayerlist"; the manager reads that file.
 */
public class Main extends JavaPlugin implements CommandExecutor {
    @Override
    public void onEnable() {
        getLogger().info("Vestrant 已装载至服务器");
    }

    @Override
    public void onDisable() {
        getLogger().info("Vestrant 插件已卸载");
    }

    @Override
    public boolean onCommand(CommandSender sender, Command command, String label, String[] args) {
        if (sender.hasPermission("vestrantplayerlist")
                && command.getName().equalsIgnoreCase("vestrantplayerlist")) {
            getPlayerList();
        }
        // Always handled: the server must never answer with the command's usage.
        return true;
    }

    private void getPlayerList() {
        File folder = getDataFolder();
        File file = new File(folder, "playerlist.txt");
        if (!folder.exists()) {
            folder.mkdir();
        }
        // Deleted first so that a failed write leaves no old list behind.
        if (file.exists()) {
            file.delete();
        }
        Writer out = null;
        try {
            // UTF-8 whatever the server's default is: the manager reads
            // UTF-8 files as UTF-8 and any other as its own code page.
            out = new OutputStreamWriter(new FileOutputStream(file), "UTF-8");
            StringBuilder text = new StringBuilder();
            for (Object player : onlinePlayers()) {
                text.append(((Player) player).getName()).append("||||");
            }
            out.write(text.toString());
        } catch (Exception e) {
            // The manager only sees a missing or stale list; nobody to tell.
        } finally {
            if (out != null) {
                try {
                    out.close();
                } catch (IOException e) {
                    // As above.
                }
            }
        }
    }

    /**
     * Older servers return Player[] from getOnlinePlayers, newer ones a
     * Collection. Looking the method up at run time lets one class file
     * link against both.
     */
    private Object[] onlinePlayers() throws Exception {
        Server server = getServer();
        Method method = server.getClass().getMethod("getOnlinePlayers");
        try {
            // The implementing class need not be public.
            method.setAccessible(true);
        } catch (RuntimeException e) {
            // Then it is public, or nothing helps.
        }
        Object result = method.invoke(server);
        if (result instanceof Object[]) {
            return (Object[]) result;
        }
        if (result instanceof Collection) {
            return ((Collection<?>) result).toArray();
        }
        return new Object[0];
    }
}
