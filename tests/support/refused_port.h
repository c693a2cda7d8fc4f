#pragma once
// A loopback port where connections are refused: bound while this object
// lives (so nothing else can take it) but never listening.

#include <string>
#include <string_view>

namespace kemu::test {

class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/path".
  std::string url(std::string_view path) const;

 private:
  int socket_ = -1;
  int port_ = -1;
};

}  // namespace kemu::test
