/*
 * Digests passwords and PINs and draws session tokens, all on OpenSSL. Of makes a new salt and
 * derives the hash from it; Matches repeats the derivation with the stored salt and compares. Any
 * failure in OpenSSL throws, so a half-filled buffer is never used.
 */
#include "tools/loopback/backend_secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kemu::loopback {
namespace {

template <std::size_t N>
void FillRandom(std::array<unsigned char, N>& bytes) {
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("the system's random source failed");
}

// The same secret, salt and iteration count always give the same 32 bytes, which Matches depends
// on. Of and Matches must therefore keep the same count.
template <std::size_t N>
std::array<unsigned char, 32> Derive(std::string_view secret, const std::array<unsigned char, N>& salt,
                                     int iterations) {
  std::array<unsigned char, 32> hash{};
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
    throw std::runtime_error("the secret could not be digested");
  return hash;
}

}  // namespace

SecretDigest SecretDigest::Of(std::string_view secret) {
  SecretDigest digest;
  FillRandom(digest.salt_);
  digest.hash_ = Derive(secret, digest.salt_, kIterations);
  return digest;
}

bool SecretDigest::Matches(std::string_view secret) const {
  const std::array<unsigned char, 32> candidate = Derive(secret, salt_, kIterations);
  return CRYPTO_memcmp(candidate.data(), hash_.data(), hash_.size()) == 0;
}

std::string RandomToken() {
  std::array<unsigned char, 32> bytes{};
  FillRandom(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // High half first: the byte 0xA7 becomes "a7".
    token.push_back(kHex[byte >> 4]);
    token.push_back(kHex[byte & 0xF]);
  }
  return token;
}

}  // namespace kemu::loopback
