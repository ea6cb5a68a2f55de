package org.bukkit;

// Compile-only view of the server interface. getOnlinePlayers is left out
// on purpose: its return type differs between servers, so the plugin finds
// it at run time.
public interface Server {
}
