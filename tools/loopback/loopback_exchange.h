#pragma once
// What a loopback server hands to a handler and what it takes back: one
// request as it arrived and the reply to give it, with the ways a reply may
// misbehave. Plain values, so that a handler (a script, a backend model) can be
// driven without a server at all.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kemu::loopback {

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

// The fixed bytes of a GarbageBody answer: not text, not JSON, holds NULs.
std::string GarbageBytes();

}  // namespace kemu::loopback
