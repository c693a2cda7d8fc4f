/*
 * Blanks out a secret in a text by building the spellings it may appear in and replacing each of
 * them in turn. The spellings come from the helpers below and from the shared JSON and base64
 * encoders, and go into one list that is sorted before the replacing starts. Each pass works on
 * the result of the one before, on a copy of the caller's text.
 */
#include "engine/base/secret_redaction.h"

#include "engine/base/base64.h"
#include "engine/base/json_escape.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// With upper-case digits "a b/" becomes "a%20b%2F", or "a+b%2F" when blankAsPlus is set. A real
// "+" is not unreserved, so it becomes "%2B" and stays distinct from a blank.
std::string PercentEncoded(std::string_view s, const char* hex, bool blankAsPlus) {
  std::string out;
  for (const char ch : s) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside the hex table.
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else if (c == ' ' && blankAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0f];
    }
  }
  return out;
}

std::string Base64(std::string_view s, bool urlSafe, bool padded) {
  return EncodeBase64(s, urlSafe ? Base64Alphabet::UrlSafe : Base64Alphabet::Standard, padded);
}

// `what` must not be empty: an empty text is found at every position, so the loop would insert
// markers without end. Searching on from behind the inserted marker matters too, as a `what` such
// as "red" occurs inside "[redacted]" itself.
void ReplaceAll(std::string& text, std::string_view what) {
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + RedactedSecretText.size()))
    text.replace(p, what.size(), RedactedSecretText);
}

}  // namespace

std::string RedactSecret(std::string_view text, std::string_view secret) {
  std::string out(text);
  // This return keeps the empty text away from ReplaceAll.
  if (secret.empty()) return out;
  std::vector<std::string> forms = {
      std::string(secret),
      PercentEncoded(secret, "0123456789ABCDEF", false),
      PercentEncoded(secret, "0123456789abcdef", false),
      PercentEncoded(secret, "0123456789ABCDEF", true),
      PercentEncoded(secret, "0123456789abcdef", true),
      JsonEscaped(secret, false),
      JsonEscaped(secret, true),
  };
  for (const bool urlSafe : {false, true})
    for (const bool padded : {true, false}) forms.push_back(Base64(secret, urlSafe, padded));
  // Longest first, so a form that holds a shorter one (padding, escapes) goes whole.
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& form : forms) ReplaceAll(out, form);
  return out;
}

}  // namespace engine
