#pragma once
// Secrets as the backend model keeps them: passwords and PINs only as salted
// PBKDF2-SHA256 digests (never the text itself), and session tokens drawn from
// the system's cryptographic random source.

#include <array>
#include <string>
#include <string_view>

namespace kemu::loopback {

class SecretDigest {
 public:
  // A digest of `secret` under a fresh random salt.
  static SecretDigest Of(std::string_view secret);
  // Compares in constant time.
  bool Matches(std::string_view secret) const;

 private:
  static constexpr int kIterations = 10000;
  std::array<unsigned char, 16> salt_{};
  std::array<unsigned char, 32> hash_{};
};

// 32 random bytes as 64 lower-case hex digits. Throws std::runtime_error when
// the random source fails (nothing weaker is used in its place).
std::string RandomToken();

}  // namespace kemu::loopback
