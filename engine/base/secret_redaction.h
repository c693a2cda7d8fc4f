#pragma once
// Keeps a secret (an access key, a token) out of texts that are logged, shown
// or stored, such as an error answer a server may quote it in.
//
// Besides the secret as it stands, the forms a server or a proxy is likely to
// echo it in are removed too: percent-encoded (upper or lower case hex, a
// blank as "+" or "%20"), escaped as in a JSON string (with or without "\/"),
// and base64 (standard or URL-safe, with or without padding).

#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view RedactedSecretText = "[redacted]";

// `text` with every occurrence of `secret` and of its encodings above replaced
// by RedactedSecretText. An empty secret leaves the text as it is.
std::string RedactSecret(std::string_view text, std::string_view secret);

}  // namespace engine
