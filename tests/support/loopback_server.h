#pragma once
// A real HTTP server on 127.0.0.1 for tests: started in the constructor on a
// free port, stopped and joined in the destructor. Replies are scripted per
// method and path; every request is recorded. Fault modes make it misbehave
// the way real servers and networks do.
//
// All members may be called from the test thread while the server's own
// threads answer.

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

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kemu::test {

using LoopbackHeaders = std::vector<std::pair<std::string, std::string>>;

enum class LoopbackFault {
  None,
  Stall,        // hold the request unanswered until the client hangs up or the server stops
  Reset,        // close the connection without sending anything
  GarbageBody,  // answer with GarbageBytes() in place of the scripted body
};

struct LoopbackReply {
  int status = 200;                           // HTTP status; default 200
  std::string body{};                         // answer body; default empty
  std::string contentType = "text/plain";     // Content-Type of the body; default text/plain
  LoopbackHeaders headers{};                  // extra answer headers; default none
  int delayMs = 0;                            // wait before answering, ms; default 0
  bool chunked = false;                       // send the body chunked, with no length; default false
  LoopbackFault fault = LoopbackFault::None;  // misbehaviour; default none
};

struct RecordedRequest {
  std::string method;
  std::string path;   // decoded path, without the query
  std::string query;  // raw text after '?', empty when none
  LoopbackHeaders headers;
  std::string body;

  // First header of that name, ignoring case; empty when absent.
  std::string header(std::string_view name) const;
};

struct LoopbackOptions {
  bool tls = false;  // serve https with a self-signed certificate trusted only through CertificateFile(); default false
};

class LoopbackServer {
 public:
  using Handler = std::function<LoopbackReply(const RecordedRequest&)>;

  explicit LoopbackServer(LoopbackOptions options = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/path" ("https" with tls); a missing leading '/' is added.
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

  // The fixed bytes of a GarbageBody answer: not text, not JSON, holds NULs.
  static std::string GarbageBytes();
  // The PEM file of the tls server's certificate (for 127.0.0.1), which a
  // client trusts when given it as its CA file.
  static std::string CertificateFile();

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);
  LoopbackReply Choose(const RecordedRequest& recorded) const;
  void Stall(int socket);
  bool WaitUnlessStopping(std::chrono::milliseconds duration);
  void Start();

  LoopbackOptions options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, LoopbackReply> scripted_;  // guarded
  Handler defaultHandler_;                                                 // guarded
  std::vector<RecordedRequest> requests_;                                  // guarded
  int hangUps_ = 0;                                                        // guarded
  bool listening_ = false;                                                 // guarded
  bool stopping_ = false;                                                  // guarded
};

}  // namespace kemu::test
