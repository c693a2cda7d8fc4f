// Shared test support: the test world and loopback servers.
