#pragma once
// A real HTTP(S) server on 127.0.0.1: started in the constructor on a free
// port, stopped and joined in the destructor. Replies are scripted per method
// and path, or come from a default handler; every request is recorded. Fault
// modes make it misbehave the way real servers and networks do.
//
// The constructor never throws. A server that could not start (certificate
// unreadable, no port) says so through ok() and error(), as does one that
// lost track of a connection while answering; each such problem also goes to
// the process's error reporter when one is set (the tests turn it into a
// failure of the running test).
//
// All members may be called from any thread while the server's own threads
// answer.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/loopback/loopback_exchange.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kemu::loopback {

struct LoopbackOptions {
  bool tls = false;        // serve https; default false
  int port = 0;            // port on 127.0.0.1; default 0: a free one
  std::string certFile{};  // PEM certificate for tls; default empty: DefaultCertificateFile()
  std::string keyFile{};   // PEM private key for tls; default empty: DefaultKeyFile()
};

// The self-signed certificate for 127.0.0.1 kept for loopback servers (it is
// its own authority: a client trusts it with this file as its CA file), and
// its key. Throwaway files, never used for anything but the loopback.
const std::string& DefaultCertificateFile();
const std::string& DefaultKeyFile();

// Where every server of the process reports its problems, beside error():
// set at start-up (the test support does), called from any thread. Returns
// the reporter it replaces.
using ErrorReporter = std::function<void(const std::string& problem)>;
ErrorReporter SetErrorReporter(ErrorReporter reporter);

class LoopbackServer {
 public:
  using Handler = std::function<LoopbackReply(const RecordedRequest&)>;

  explicit LoopbackServer(LoopbackOptions options = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // True while no problem has been recorded; error() names the first one.
  bool ok() const;
  std::string error() const;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" ("https" with tls).
  std::string origin() const;
  // origin() + "/path" ("https" with tls); a missing leading '/' is added.
  std::string url(std::string_view path) const;

  // Scripts the reply to `method` (e.g. "GET") on exactly `path`.
  void Reply(std::string method, std::string path, LoopbackReply reply);
  // Answers everything unscripted; by default a 404 naming the request.
  void SetDefaultHandler(Handler handler);

  std::vector<RecordedRequest> requests() const;
  // Blocks until `count` requests have been recorded or `cap` has passed.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds cap) const;
  // Stalled requests whose client closed the connection.
  int hangUps() const;
  bool WaitForHangUps(int count, std::chrono::milliseconds cap) const;

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);
  LoopbackReply Choose(const RecordedRequest& recorded) const;
  void Stall(int socket);
  bool WaitUnlessStopping(std::chrono::milliseconds duration);
  void Start();
  void Fail(const std::string& problem);

  LoopbackOptions options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, LoopbackReply> scripted_;  // guarded
  Handler defaultHandler_;                                                 // guarded
  std::vector<RecordedRequest> requests_;                                  // guarded
  std::string error_;                                                      // guarded; the first problem
  int hangUps_ = 0;                                                        // guarded
  bool listening_ = false;                                                 // guarded
  bool stopping_ = false;                                                  // guarded
};

}  // namespace kemu::loopback
