// The game library; its parts live in the subsystem folders.
