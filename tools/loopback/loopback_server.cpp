#include "tools/loopback/loopback_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "tools/loopback/loopback_connection.h"

namespace kemu::loopback {
namespace {

// A stalled or delayed request keeps its thread all the while, so eight of them at once occupy the
// pool.
constexpr int kHandlerThreads = 8;
// How often a stalled handler looks whether its client is still there.
constexpr std::chrono::milliseconds kStallCheck{20};
// Longest that Start waits for the accept loop to make its task queue.
constexpr std::chrono::seconds kStartCap{10};

// A static inside a function is built on first use, so the mutex and the reporter are ready even
// for code that runs during static initialisation.
std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

ErrorReporter& Reporter() {
  static ErrorReporter reporter;
  return reporter;
}

void Report(const std::string& problem) {
  std::lock_guard lock(ReporterMutex());
  // Runs under the reporter mutex, so a reporter must not call SetErrorReporter itself: the mutex
  // is not recursive.
  if (Reporter()) Reporter()(problem);
}

// cpp-httplib adds the connection's addresses as if they were headers.
bool IsAddedByLibrary(const std::string& name) {
  for (const char* added : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"})
    if (name == added) return true;
  return false;
}

RecordedRequest Record(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.path = request.path;
  // The query is cut from the raw target: "/edificios?x=1" gives "x=1", still undecoded.
  const auto question = request.target.find('?');
  if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
  for (const auto& [name, value] : request.headers)
    if (!IsAddedByLibrary(name)) recorded.headers.emplace_back(name, value);
  recorded.body = request.body;
  return recorded;
}

LoopbackReply NotScripted(const RecordedRequest& request) {
  LoopbackReply reply;
  reply.status = 404;
  reply.body = "no reply scripted for " + request.method + " " + request.path;
  return reply;
}

void Fill(const LoopbackReply& reply, httplib::Response& response) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  const std::string body = reply.fault == LoopbackFault::GarbageBody ? GarbageBytes() : reply.body;
  if (!reply.chunked) {
    response.set_content(body, reply.contentType.c_str());
    return;
  }
  // The provider runs after Fill has returned, hence the body captured by value. A body of 2500
  // bytes leaves in pieces of 1024, 1024 and 452, and the third call ends it; an empty body ends
  // on the first call with nothing written.
  response.set_chunked_content_provider(reply.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
    const std::size_t piece = std::min<std::size_t>(1024, body.size() - offset);
    if (piece > 0) sink.write(body.data() + offset, piece);
    if (offset + piece >= body.size()) sink.done();
    return true;
  });
}

}  // namespace

const std::string& DefaultCertificateFile() {
  static const std::string path = KEMU_LOOPBACK_CERT_FILE;
  return path;
}

const std::string& DefaultKeyFile() {
  static const std::string path = KEMU_LOOPBACK_KEY_FILE;
  return path;
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  std::lock_guard lock(ReporterMutex());
  // Returns the earlier reporter so that a caller can put it back. Taking the lock also waits out
  // a report in progress.
  return std::exchange(Reporter(), std::move(reporter));
}

LoopbackServer::LoopbackServer(LoopbackOptions options) : options_(std::move(options)) {
  if (options_.certFile.empty()) options_.certFile = DefaultCertificateFile();
  if (options_.keyFile.empty()) options_.keyFile = DefaultKeyFile();
  if (options_.tls)
    server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  // Headers and body leave in separate writes; without this each answer waits
  // out the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  // cpp-httplib's default, SO_REUSEPORT, lets a second server bind the same
  // port and take a share of its connections; SO_REUSEADDR alone only lets a
  // port be bound again while connections of an earlier server linger.
  server_->set_socket_options([](int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // Capturing this is sound because the destructor joins the server's thread before the members
  // go.
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  };
  // The pattern matches any path, which leaves the choice of reply to Choose.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  Start();
}

void LoopbackServer::Start() {
  // An SSL server whose certificate or key did not load is not valid; returning here leaves no
  // thread for the destructor to stop.
  if (!server_->is_valid()) {
    Fail(options_.tls ? "the loopback server could not load its certificate " + options_.certFile + " and key " +
                            options_.keyFile
                      : "the loopback server could not be set up");
    return;
  }
  // The task queue is made once the accept loop runs: the signal that stop()
  // will now be heard.
  server_->new_task_queue = [this] {
    {
      std::lock_guard lock(mutex_);
      listening_ = true;
    }
    changed_.notify_all();
    return new httplib::ThreadPool(kHandlerThreads);
  };
  // A port above 0 is taken as asked or not at all; otherwise the system picks a free one. Either
  // way a failure leaves port_ at -1 or below 1, which the next check catches.
  if (options_.port > 0)
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  else
    port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    Fail(options_.port > 0
             ? "the loopback server could not bind port " + std::to_string(options_.port) + " on 127.0.0.1"
             : "the loopback server could not bind a port on 127.0.0.1");
    return;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kStartCap, [this] { return listening_; })) {
    Fail("the loopback server did not start listening");
    return;
  }
  // Released before the spin below, because request handlers need this mutex.
  lock.unlock();
  while (!server_->is_running()) std::this_thread::yield();  // set just before the queue is made
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a waiter cannot miss it between testing the flag and going to
    // sleep. It must come before stop and join, or a stalled handler would go on waiting and the
    // join with it.
    stopping_ = true;
  }
  changed_.notify_all();
  // Joinable only when Start got as far as launching the accept loop.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

bool LoopbackServer::ok() const {
  std::lock_guard lock(mutex_);
  return error_.empty();
}

std::string LoopbackServer::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void LoopbackServer::Fail(const std::string& problem) {
  {
    std::lock_guard lock(mutex_);
    // Keeps the first problem; later ones are still reported but do not replace it.
    if (error_.empty()) error_ = problem;
  }
  // Called with mutex_ released by this function, since a reporter may well ask the server for
  // error().
  Report(problem);
}

std::string LoopbackServer::origin() const {
  return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const {
  std::string text = origin();
  // Both "rutas" and "/rutas" give the same address, and an empty path gives the root.
  if (path.empty() || path.front() != '/') text += '/';
  return text + std::string(path);
}

void LoopbackServer::Reply(std::string method, std::string path, LoopbackReply reply) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier reply for the same method and path. The path is matched decoded and
  // without its query, as Record stores it.
  scripted_[{std::move(method), std::move(path)}] = std::move(reply);
}

void LoopbackServer::SetDefaultHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  defaultHandler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds cap) const {
  std::unique_lock lock(mutex_);
  // Counts requests since the server started, not since this call, so it returns true at once when
  // enough have already come; false means the cap ran out.
  return changed_.wait_for(lock, cap, [&] { return requests_.size() >= count; });
}

int LoopbackServer::hangUps() const {
  std::lock_guard lock(mutex_);
  return hangUps_;
}

bool LoopbackServer::WaitForHangUps(int count, std::chrono::milliseconds cap) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, cap, [&] { return hangUps_ >= count; });
}

LoopbackReply LoopbackServer::Choose(const RecordedRequest& recorded) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto found = scripted_.find({recorded.method, recorded.path});
    // The entry is copied and stays in place, so it answers repeated requests until Reply replaces
    // it.
    if (found != scripted_.end()) return found->second;
    handler = defaultHandler_;
  }
  // Called unlocked: a handler may ask this server what it has seen.
  return handler ? handler(recorded) : NotScripted(recorded);
}

void LoopbackServer::Handle(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest recorded = Record(request);
  // Chosen before the request is logged: a default handler that reads requests() does not find its
  // own request there yet.
  const LoopbackReply reply = Choose(recorded);
  {
    std::lock_guard lock(mutex_);
    // Logged before any delay or stall, so WaitForRequests can see a request that is still
    // unanswered.
    requests_.push_back(std::move(recorded));
  }
  changed_.notify_all();
  const bool needsSocket =
      reply.fault == LoopbackFault::Stall || reply.fault == LoopbackFault::Reset || reply.delayMs > 0;
  // Descriptors are searched only for replies that must watch or cut the connection; a plain
  // answer skips the scan.
  const int socket = needsSocket ? FindConnectionSocket(request.local_port, request.remote_port) : -1;
  if (needsSocket && socket < 0)
    Fail("the loopback server lost track of the connection of " + request.method + " " + request.path);
  if (reply.fault == LoopbackFault::Stall) return Stall(socket);
  if (reply.fault == LoopbackFault::Reset) return AbortConnection(socket);
  // A server shutting down mid-delay hangs up rather than answer late.
  if (reply.delayMs > 0 && !WaitUnlessStopping(std::chrono::milliseconds(reply.delayMs)))
    return AbortConnection(socket);
  Fill(reply, response);
}

void LoopbackServer::Stall(int socket) {
  while (WaitUnlessStopping(kStallCheck)) {
    // Without a socket there is no client to watch, and only the server's stop ends the stall.
    if (socket >= 0 && PeerHungUp(socket)) {
      {
        std::lock_guard lock(mutex_);
        ++hangUps_;
      }
      changed_.notify_all();
      return;
    }
  }
  AbortConnection(socket);  // stopping: the client learns at once that no answer comes
}

bool LoopbackServer::WaitUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value, so the result is true when the full time passed and
  // false on a stop. Notifications about requests or hang-ups wake the thread but do not shorten
  // the wait: a 300 ms delay with a stop after 100 ms returns false at about 100 ms.
  return !changed_.wait_for(lock, duration, [this] { return stopping_; });
}

}  // namespace kemu::loopback
