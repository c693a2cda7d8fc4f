#pragma once
// Where the backend is: one origin (scheme and host, optionally a port) read
// by the backend client and by the connectivity probe, and the certificate
// file that backend is trusted by when it is not signed by a public authority
// (a test or staging server). Process-wide; reset with the game's statics.

#include <string>
#include <string_view>

namespace kemu {

struct KemuBackendSettings {
  // "https://api.kemu.example" until `kemu --backend URL` or a test sets it.
  static const std::string& Origen();
  // The API root: the origin followed by "/api".
  static std::string ApiRoot();
  // Sets the origin; only an https address with a host and nothing after it
  // but an optional trailing '/' (dropped) is taken. Otherwise the origin is
  // kept and the answer says what is wrong.
  static std::string SetOrigen(std::string_view origen);  // empty when taken
  // What SetOrigen would refuse in `origen`; empty when it would take it.
  static std::string CheckOrigen(std::string_view origen);

  // PEM file of certificates trusted for the backend; empty: the system's.
  static const std::string& CaFile();
  static void SetCaFile(std::string path);

  static void Reset();
};

}  // namespace kemu
