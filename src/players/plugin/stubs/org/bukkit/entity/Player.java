package org.bukkit.entity;

// Compile-only.
public interface Player {
    String getName();
}
