/*
 * Finds the descriptor of an accepted connection by trying the entries of /proc/self/fd, and lets
 * a handler cut that connection or see whether its client has left.
 */
#include "tools/loopback/loopback_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace kemu::loopback {
namespace {

bool PortOf(int socket, bool peer, int* port) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  const int rc = peer ? getpeername(socket, raw, &length) : getsockname(socket, raw, &length);
  // Descriptors that are not sockets, or have no peer, fail the call; other address families are
  // turned away because the port is read from an IPv4 structure.
  if (rc != 0 || address.sin_family != AF_INET) return false;
  *port = ntohs(address.sin_port);
  return true;
}

}  // namespace

int FindConnectionSocket(int localPort, int remotePort) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    int local = 0;
    int remote = 0;
    // Both ports must match, since connections accepted on the same port share the local one.
    if (PortOf(fd, false, &local) && local == localPort && PortOf(fd, true, &remote) && remote == remotePort) return fd;
  }
  return -1;
}

void AbortConnection(int socket) {
  // No lingering: when the library closes the descriptor, a reset follows.
  const linger noLinger{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
  shutdown(socket, SHUT_RDWR);
}

bool PeerHungUp(int socket) {
  pollfd entry{socket, POLLRDHUP, 0};
  // The zero timeout makes this a glance that does not block; a failed poll counts as still
  // connected.
  if (poll(&entry, 1, 0) < 0) return false;
  return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace kemu::loopback
