#pragma once
// Reaching the socket of one accepted connection from inside a request
// handler. cpp-httplib does not hand its sockets to handlers, so the socket is
// found among the process's descriptors by its two loopback ports, which only
// that connection has. The handler's thread owns the connection while it runs,
// so the descriptor cannot be closed under it.

namespace kemu::loopback {

// The server side socket of the connection from `remotePort` to `localPort`
// on 127.0.0.1, or -1.
int FindConnectionSocket(int localPort, int remotePort);

// Ends the connection without a word: no status line, no body. The server
// library closes the descriptor itself afterwards.
void AbortConnection(int socket);

// True when the client has closed its side (or the connection broke).
bool PeerHungUp(int socket);

}  // namespace kemu::loopback
