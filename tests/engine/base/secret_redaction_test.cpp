/*
 * Feeds RedactSecret messages that quote a secret in the encodings a reply may use, and expects
 * the same marker in place of each. Text without the secret must come back unchanged.
 */
#include "engine/base/secret_redaction.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SecretRedactionTest, RemovesTheSecretInEveryFormAServerMayEchoIt) {
  // The quote, slash, plus and space each encode differently in some form, and the base64 ends in
  // '+', so the URL-safe form really differs.
  const std::string key = "sk\"live/a+b=c d>?>";
  const std::string padded = "clave\"secreta/1+2=3 x?";  // its base64 ends in "=="
  struct Case {
    const char* name;
    std::string secret, form;
  };
  const Case cases[] = {
      {"as it stands", key, key},
      {"percent-encoded", key, "sk%22live%2Fa%2Bb%3Dc%20d%3E%3F%3E"},
      {"percent-encoded, lower-case hex", key, "sk%22live%2fa%2bb%3dc%20d%3e%3f%3e"},
      {"form-encoded", key, "sk%22live%2Fa%2Bb%3Dc+d%3E%3F%3E"},
      {"JSON string", key, "sk\\\"live/a+b=c d>?>"},
      {"JSON string with an escaped slash", key, "sk\\\"live\\/a+b=c d>?>"},
      {"base64", key, "c2sibGl2ZS9hK2I9YyBkPj8+"},
      {"URL-safe base64", key, "c2sibGl2ZS9hK2I9YyBkPj8-"},
      {"padded base64", padded, "Y2xhdmUic2VjcmV0YS8xKzI9MyB4Pw=="},
      {"base64 without its padding", padded, "Y2xhdmUic2VjcmV0YS8xKzI9MyB4Pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form appears twice, so replacing only the first occurrence would fail.
    EXPECT_EQ(RedactSecret("invalid key '" + c.form + "' (" + c.form + ")", c.secret),
              "invalid key '[redacted]' ([redacted])");
  }
  EXPECT_EQ(RedactSecret("no secret here", key), "no secret here");
  EXPECT_EQ(RedactSecret("anything", ""), "anything") << "an empty secret hides nothing";
}

}  // namespace
}  // namespace engine
