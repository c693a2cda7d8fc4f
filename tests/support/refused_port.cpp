/*
 * Reserves a loopback TCP port by keeping a bound socket open for the object's lifetime, and
 * builds URLs that point to it.
 */
#include "tests/support/refused_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kemu::test {

RefusedPort::RefusedPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname then reads back which one, so it has to
  // follow bind.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "could not reserve a loopback port";
    return;
  }
  port_ = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort() {
  if (socket_ >= 0) close(socket_);
}

std::string RefusedPort::url(std::string_view path) const {
  std::string text = "http://127.0.0.1:" + std::to_string(port_);
  // "api", "/api" and "" give ".../api", ".../api" and ".../".
  if (path.empty() || path.front() != '/') text += '/';
  return text + std::string(path);
}

}  // namespace kemu::test
