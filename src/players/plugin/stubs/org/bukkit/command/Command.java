package org.bukkit.command;

// Compile-only. A class, not an interface, as on the server: the call
// instruction the compiler emits depends on it.
public abstract class Command {
    protected Command(String name) {
    }

    public String getName() {
        throw new UnsupportedOperationException();
    }
}
