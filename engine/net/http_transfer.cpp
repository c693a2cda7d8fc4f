/*
 * Turns one request into a curl easy handle and the end of that transfer into a response. Prepare
 * sets the options, curl then feeds answer bytes through the static callbacks into answer_, and
 * Finish judges the result. The handle holds plain pointers into this object (callbacks, error
 * buffer, body, header list), so the object must outlive curl's use of it. Setup steps report
 * trouble as text, empty meaning success. A callback that refuses data sets a flag first, and
 * Finish reads the flags before curl's own code.
 */
#include "engine/net/http_transfer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

// Collects the first option curl refuses, so a transfer never runs with a
// safety option silently missing.
class OptionCheck {
 public:
  void operator()(CURLcode code, const char* option) {
    // Only the first refusal is kept; later ones are often mere consequences and would hide it.
    if (code != CURLE_OK && first_.empty())
      first_ = std::string("curl refused ") + option + " (" + curl_easy_strerror(code) + ")";
  }
  std::string take() { return std::move(first_); }

 private:
  std::string first_;
};

// Rounds up, because 0 does not mean "at once" to curl: 0.0004 s gives 0.4 and becomes 1 ms, where
// truncation would give 0 and switch the total limit off.
long Milliseconds(double seconds) {
  const double ms = std::ceil(seconds * 1000.0);
  // Converting a double that does not fit in a long is undefined, so huge values are clamped
  // first. The test is >= because a 64-bit maximum rounds up to 2^63 as a double, which is already
  // too large.
  return ms >= static_cast<double>(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max()
                                                                     : static_cast<long>(ms);
}

// Sorts curl's codes by what a caller can act on. Finish has dealt with success and the size flags
// before it asks here.
HttpOutcome Classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpOutcome::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_PROXY:
      return HttpOutcome::ConnectionFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpOutcome::TlsFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpOutcome::InvalidRequest;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpOutcome::TooLarge;
    // Running out of redirects lands here too; the error text then carries curl's explanation.
    default:
      return HttpOutcome::Failed;
  }
}

const char* Headline(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::ConnectionFailed:
      return "connection failed";
    case HttpOutcome::TlsFailed:
      return "secure connection failed";
    case HttpOutcome::Timeout:
      return "timeout";
    case HttpOutcome::TooLarge:
      return "answer too large";
    case HttpOutcome::InvalidRequest:
      return "invalid request";
    case HttpOutcome::Cancelled:
      return "cancelled";
    // Listed instead of using a default label, so compilers can warn when a new outcome has no
    // headline.
    case HttpOutcome::Ok:
    case HttpOutcome::Failed:
      break;
  }
  return "request failed";
}

}  // namespace

// target_ reads request_.url, not the moved-from parameter. That works because request_ is
// declared before target_ and so is initialised first.
HttpTransfer::HttpTransfer(std::uint64_t id, HttpRequest request)
    : id_(id), request_(std::move(request)), target_(RedactedTarget(request_.url)) {}

// The handle must have left the multi handle by now. The header list goes after the easy handle,
// which still points to it; freeing a null list does nothing.
HttpTransfer::~HttpTransfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  curl_slist_free_all(headerList_);
}

// A handle made here stays in easy_ even when a later step fails, and the destructor frees it.
std::string HttpTransfer::Prepare() {
  easy_ = curl_easy_init();
  if (easy_ == nullptr) return "curl could not create a transfer";
  OptionCheck check;
  check(curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str()), "URL");
  check(curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"), "PROTOCOLS_STR");
  // The first limit covers only the original address; this one keeps a redirect from leading to
  // another scheme such as file.
  check(curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "REDIR_PROTOCOLS_STR");
  check(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L), "SSL_VERIFYPEER");
  // 2 makes curl match the certificate against the host name, which the check of the issuer alone
  // does not do.
  check(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L), "SSL_VERIFYHOST");
  if (!request_.caFile.empty()) {
    // Only the given authorities: a certificate the system trusts is no proof
    // that this is the backend the file names.
    check(curl_easy_setopt(easy_, CURLOPT_CAINFO, request_.caFile.c_str()), "CAINFO");
    // curl may have a default certificate directory built in, which would count besides CAINFO;
    // null clears it.
    check(curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr), "CAPATH");
  }
  // The worker thread must never be interrupted by curl's alarm-based timeouts.
  check(curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L), "NOSIGNAL");
  // Without following, a 3xx reply is the final answer and comes back as Ok with that status.
  check(curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L), "FOLLOWLOCATION");
  check(curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L), "MAXREDIRS");
  check(curl_easy_setopt(easy_, CURLOPT_USERAGENT, request_.userAgent.c_str()), "USERAGENT");
  check(curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_), "ERRORBUFFER");
  // The worker reads this pointer back to find the transfer that a finished handle belongs to.
  check(curl_easy_setopt(easy_, CURLOPT_PRIVATE, this), "PRIVATE");
  check(curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody), "WRITEFUNCTION");
  check(curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this), "WRITEDATA");
  check(curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader), "HEADERFUNCTION");
  check(curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this), "HEADERDATA");
  std::string problem = check.take();
  if (problem.empty()) problem = SetMethodAndBody();
  if (problem.empty()) problem = SetHeaders();
  if (problem.empty()) problem = SetLimits();
  return problem;
}

// Picks one of three shapes: HEAD without any body, GET without one, and everything else built on
// curl's POST. A GET with a body takes the last path.
std::string HttpTransfer::SetMethodAndBody() {
  OptionCheck check;
  const std::string& method = request_.method;
  if (method == "HEAD") {
    check(curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L), "NOBODY");
  } else if (method == "GET" && request_.body.empty()) {
    check(curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L), "HTTPGET");
  } else {
    // Every other method goes out with its body and a Content-Length, even an
    // empty one, so the server never waits for a body that will not come.
    check(curl_easy_setopt(easy_, CURLOPT_POST, 1L), "POST");
    // The explicit size lets the body contain zero bytes; without it curl would measure the data
    // as a C string.
    check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size())),
          "POSTFIELDSIZE_LARGE");
    // curl does not copy this data, so request_.body must stay unchanged until the transfer ends.
    check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data()), "POSTFIELDS");
    // Replaces only the method word: a PUT is set up like a POST but sent as "PUT".
    if (method != "POST") check(curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str()), "CUSTOMREQUEST");
  }
  return check.take();
}

std::string HttpTransfer::SetHeaders() {
  auto append = [this](const std::string& line) {
    // On failure the append returns null and leaves the old list intact, so headerList_ is
    // replaced only on success and the destructor can still free it.
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    if (grown == nullptr) return false;
    headerList_ = grown;
    return true;
  };
  // Once one append fails, the short-circuit skips the rest. A header "A" with value "b" is stored
  // as "A: b", with an empty value as "A;".
  bool ok = true;
  // curl's "Name;" form sends a header with an empty value; "Name:" would drop it.
  for (const auto& [name, value] : request_.headers)
    ok = ok && append(value.empty() ? name + ";" : std::string(name).append(": ").append(value));
  // No "Expect: 100-continue" pause before larger bodies, and no invented
  // form-encoding content type when the caller gave none.
  if (!HasHeader(request_.headers, "Expect")) ok = ok && append("Expect:");
  if (!HasHeader(request_.headers, "Content-Type")) ok = ok && append("Content-Type:");
  if (!ok) return "curl could not store the request headers";
  OptionCheck check;
  // curl keeps the pointer, not a copy, which is why the list is a member.
  check(curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_), "HTTPHEADER");
  return check.take();
}

std::string HttpTransfer::SetLimits() {
  OptionCheck check;
  // This limit spans the whole exchange, connecting included; the next one can only cut the
  // connecting phase shorter.
  check(curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, Milliseconds(request_.timeoutSec)), "TIMEOUT_MS");
  check(curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request_.connectTimeoutSec)),
        "CONNECTTIMEOUT_MS");
  // A declared length above the cap stops the exchange before any body is read.
  // (0 would mean "no limit" to curl; the body callback covers that case.)
  const auto cap = static_cast<curl_off_t>(std::min<std::size_t>(
      request_.maxResponseBytes, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())));
  // A HEAD answer may declare the length of a body it does not send, so the cap would wrongly
  // reject HEAD on a large resource.
  if (cap > 0 && request_.method != "HEAD")
    check(curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, cap), "MAXFILESIZE_LARGE");
  return check.take();
}

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t bytes = size * count;
  // Returning a count other than the one offered makes curl abort the transfer with a write error.
  return static_cast<HttpTransfer*>(self)->AcceptBody(data, bytes) ? bytes : 0;
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t bytes = size * count;
  return static_cast<HttpTransfer*>(self)->AcceptHeaderLine({data, bytes}) ? bytes : 0;
}

bool HttpTransfer::AcceptBody(const char* data, std::size_t size) {
  // Subtracting avoids the overflow an addition could have, and cannot wrap because the stored
  // body never exceeds the cap. With a cap of 100 and 90 bytes stored, 10 more are accepted and 11
  // are refused whole.
  if (size > request_.maxResponseBytes - answer_.body.size()) {
    bodyTooLarge_ = true;
    return false;
  }
  answer_.body.append(data, size);
  return true;
}

bool HttpTransfer::AcceptHeaderLine(std::string_view line) {
  // Never reset, so the lines of interim and redirect answers count towards the same limit as the
  // last answer's.
  headerBytes_ += line.size();
  if (headerBytes_ > kMaxHeaderBytes) {
    headersTooLarge_ = true;
    return false;
  }
  ReadAnswerHeaderLine(answer_, line);
  return true;
}

HttpResponse HttpTransfer::Finish(CURLcode code) {
  // The flags come before the code, since curl reports a refused callback only as a general write
  // error.
  if (bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
    return Failure(HttpOutcome::TooLarge,
                   "the answer body exceeds the cap of " + std::to_string(request_.maxResponseBytes) + " bytes");
  if (headersTooLarge_)
    return Failure(HttpOutcome::TooLarge, "the answer headers exceed " + std::to_string(kMaxHeaderBytes) + " bytes");
  // The buffer holds curl's specific message when it wrote one; it starts empty, so otherwise the
  // generic text is used.
  if (code != CURLE_OK)
    return Failure(Classify(code), errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  // Moves the collected answer out, so Finish is good for one call.
  HttpResponse response = std::move(answer_);
  response.outcome = HttpOutcome::Ok;
  response.status = static_cast<int>(status);
  response.contentType = response.header("Content-Type");
  response.error.clear();
  return response;
}

std::string HttpTransfer::Describe(std::string_view what) const {
  return std::string(what) + " (" + request_.method + " " + target_ + ")";
}

HttpResponse HttpTransfer::Cancelled() const {
  return Failure(HttpOutcome::Cancelled, "the request was cancelled before its answer arrived");
}

// Starts from a fresh response: status stays 0 and no partial headers or body leak into a failure.
// It needs no curl handle, so it also works after Prepare has failed.
HttpResponse HttpTransfer::Failure(HttpOutcome outcome, const std::string& detail) const {
  HttpResponse response;
  response.outcome = outcome;
  response.error = Describe(std::string(Headline(outcome)) + ": " + detail);
  return response;
}

}  // namespace engine
