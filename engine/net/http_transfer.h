#pragma once
// One exchange on the HTTP worker thread: a curl easy handle set up from an
// HttpRequest, the buffers its callbacks fill, and the reading of its end into
// an HttpResponse. Created, driven and destroyed on the worker thread only.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

class HttpTransfer {
 public:
  HttpTransfer(std::uint64_t id, HttpRequest request);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sets every option on the handle. Empty on success, else what curl refused;
  // a refused safety option (TLS checks, allowed schemes) stops the transfer.
  std::string Prepare();

  // Reads the finished handle; `code` is curl's result for it.
  HttpResponse Finish(CURLcode code);

  // The answer of a transfer stopped before it finished.
  HttpResponse Cancelled() const;
  // A failed answer whose error names this request's method and target.
  HttpResponse Failure(HttpOutcome outcome, const std::string& detail) const;

  CURL* easy() const { return easy_; }
  std::uint64_t id() const { return id_; }

  // Answer header bytes kept at most; more ends the exchange as TooLarge.
  static constexpr std::size_t kMaxHeaderBytes = 64ul * 1024;

 private:
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  bool AcceptBody(const char* data, std::size_t size);
  bool AcceptHeaderLine(std::string_view line);
  std::string SetMethodAndBody();
  std::string SetHeaders();
  std::string SetLimits();
  std::string Describe(std::string_view what) const;

  std::uint64_t id_;
  HttpRequest request_;
  std::string target_;  // redacted address, the only form used in texts
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  HttpResponse answer_;
  std::size_t headerBytes_ = 0;
  bool bodyTooLarge_ = false;
  bool headersTooLarge_ = false;
};

}  // namespace engine
