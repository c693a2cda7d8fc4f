/*
 * Runs a scripted HTTP or HTTPS server for tests on top of cpp-httplib. One thread accepts
 * connections and a pool runs Handle, which copies the request, chooses a reply, records the
 * request and then answers, stalls or aborts. Scripts, records, counters and state flags are
 * shared with the test thread under one mutex. One condition variable announces every change to
 * them that somebody waits for, so each waiter checks its own predicate. Shutdown raises the
 * stopping flag first, because handlers that are waiting must finish before the accept thread can
 * be joined.
 */
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>

#include "engine/net/http_request.h"
#include "tests/support/loopback_connection.h"

namespace kemu::test {
namespace {

// A stalled or delayed reply holds its thread for the whole wait, so others must be free to answer
// meanwhile.
constexpr int kHandlerThreads = 8;
// How often a stalled handler looks whether its client is still there.
constexpr std::chrono::milliseconds kStallCheck{20};
constexpr std::chrono::seconds kStartCap{10};

// A throwaway certificate for 127.0.0.1, made for these tests only.
std::string FixturePath(const char* name) {
  // Located through __FILE__, so the source tree must still be where it was at compile time.
  return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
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
  // The query is cut from the raw target: "/a?x=%20" records "x=%20", still encoded.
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
  // Only the bytes are swapped; status, headers and content type stay as scripted.
  const std::string body = reply.fault == LoopbackFault::GarbageBody ? LoopbackServer::GarbageBytes() : reply.body;
  if (!reply.chunked) {
    response.set_content(body, reply.contentType.c_str());
    return;
  }
  // The body is captured by value because the library calls the provider after this function has
  // returned. 2500 bytes leave as 1024, 1024 and 452, and the call that sends the last piece also
  // ends the stream; an empty body ends it at once.
  response.set_chunked_content_provider(reply.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
    const std::size_t piece = std::min<std::size_t>(1024, body.size() - offset);
    if (piece > 0) sink.write(body.data() + offset, piece);
    if (offset + piece >= body.size()) sink.done();
    return true;
  });
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const { return engine::FindHeader(headers, name); }

LoopbackServer::LoopbackServer(LoopbackOptions options) : options_(options) {
  if (options_.tls)
    server_ = std::make_unique<httplib::SSLServer>(CertificateFile().c_str(),
                                                   FixturePath("loopback_key.pem").c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  // Headers and body leave in separate writes; without this each answer waits
  // out the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  };
  // Every path goes to the same handler, so matching is left to Choose and not to the library's
  // routes.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  Start();
}

void LoopbackServer::Start() {
  if (!server_->is_valid()) {
    ADD_FAILURE() << "the loopback server could not be set up (certificate fixtures missing?)";
    // The port stays -1 and no thread is started, which the destructor allows for.
    return;
  }
  // The task queue is made once the accept loop runs: the signal that stop()
  // will now be heard.
  server_->new_task_queue = [this] {
    {
      // Set under the mutex, so that Start cannot miss the wake-up between testing the flag and
      // going to sleep.
      std::lock_guard lock(mutex_);
      listening_ = true;
    }
    changed_.notify_all();
    // The library takes ownership of the pool.
    return new httplib::ThreadPool(kHandlerThreads);
  };
  // Bound before the thread starts, so the port is known by the time the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    ADD_FAILURE() << "the loopback server could not bind a port";
    return;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kStartCap, [this] { return listening_; })) {
    ADD_FAILURE() << "the loopback server did not start";
    return;
  }
  lock.unlock();
  while (!server_->is_running()) std::this_thread::yield();  // set just before the queue is made
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes handlers in a stall or delay; otherwise the join below would wait out a long delay.
  changed_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::url(std::string_view path) const {
  std::string text = std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  if (path.empty() || path.front() != '/') text += '/';
  return text + std::string(path);
}

void LoopbackServer::Reply(std::string method, std::string path, LoopbackReply reply) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier reply for the same pair. The key has no query, so "/a?x=1" and "/a?x=2"
  // get the same reply.
  scripted_[{std::move(method), std::move(path)}] = std::move(reply);
}

void LoopbackServer::SetDefaultHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  defaultHandler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can read it while more requests arrive.
  return requests_;
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds cap) const {
  std::unique_lock lock(mutex_);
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

std::string LoopbackServer::GarbageBytes() {
  std::string bytes;
  // The values start 7, 158, 53, 204. As 151 is odd, the sequence visits all 256 byte values
  // before repeating, so 512 bytes hold each value twice.
  for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>((i * 151 + 7) % 256));
  return bytes;
}

std::string LoopbackServer::CertificateFile() { return FixturePath("loopback_cert.pem"); }

LoopbackReply LoopbackServer::Choose(const RecordedRequest& recorded) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto found = scripted_.find({recorded.method, recorded.path});
    // A scripted reply wins over the default handler. It is copied while the lock is held, so
    // rescripting cannot change it midway.
    if (found != scripted_.end()) return found->second;
    handler = defaultHandler_;
  }
  // Called unlocked: a handler may ask this server what it has seen.
  return handler ? handler(recorded) : NotScripted(recorded);
}

void LoopbackServer::Handle(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest recorded = Record(request);
  const LoopbackReply reply = Choose(recorded);
  {
    std::lock_guard lock(mutex_);
    // Recorded after the reply is chosen, so a default handler does not yet find its own request
    // in the list. Recorded before any fault or delay, so a test can wait for a request that is
    // still being held.
    requests_.push_back(std::move(recorded));
  }
  changed_.notify_all();
  const bool needsSocket =
      reply.fault == LoopbackFault::Stall || reply.fault == LoopbackFault::Reset || reply.delayMs > 0;
  // The pair of ports identifies the connection; a plain reply needs no socket and skips the
  // search.
  const int socket = needsSocket ? FindConnectionSocket(request.local_port, request.remote_port) : -1;
  if (needsSocket && socket < 0) ADD_FAILURE() << "the loopback server lost track of a connection";
  // Stall and Reset come before the delay, so delayMs has no effect on them.
  if (reply.fault == LoopbackFault::Stall) return Stall(socket);
  if (reply.fault == LoopbackFault::Reset) return AbortConnection(socket);
  // A server shutting down mid-delay hangs up rather than answer late.
  if (reply.delayMs > 0 && !WaitUnlessStopping(std::chrono::milliseconds(reply.delayMs)))
    return AbortConnection(socket);
  Fill(reply, response);
}

void LoopbackServer::Stall(int socket) {
  while (WaitUnlessStopping(kStallCheck)) {
    // With no socket found, a hang-up cannot be noticed and the stall lasts until the server
    // stops.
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
  // True when the full time has passed, false as soon as the server is stopping. Wake-ups for
  // other changes do not end or extend the wait.
  return !changed_.wait_for(lock, duration, [this] { return stopping_; });
}

}  // namespace kemu::test
