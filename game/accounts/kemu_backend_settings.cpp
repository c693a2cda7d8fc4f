/*
 * Keeps one process-wide record with the backend's origin and CA file, which the accessors read. A
 * new origin goes through the prefix, host and port checks, then is stripped of its final slash,
 * lowercased and stored; a refused one changes nothing. The API root is built from the stored
 * origin on each call, so a change reaches later callers but not addresses already handed out.
 */
#include "game/accounts/kemu_backend_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kemu {
namespace {

constexpr const char* kOrigenPorDefecto = "https://api.kemu.example";
constexpr std::string_view kEsquema = "https://";

// These member initializers are also what Reset goes back to: the default origin and an empty CA
// path.
struct Ajustes {
  std::string origen = kOrigenPorDefecto;
  std::string caFile;
};

// Built on first use, so it is ready whatever the initialization order. Origen and CaFile return
// references into this object, whose text changes with the next setter or Reset.
Ajustes& Actuales() {
  static Ajustes ajustes;
  return ajustes;
}

bool EmpiezaSinMayusculas(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() &&
         std::equal(prefijo.begin(), prefijo.end(), texto.begin(),
                    [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
}

// A DNS name or an IPv4 address: letters, digits, '-' and '.' in labels that
// are never empty. IPv6 literals would need brackets and are not needed by
// any backend we run.
std::string ProblemaDeHost(std::string_view host) {
  if (host.empty()) return "the backend address has no host";
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
      return "the host of the backend address may hold only letters, digits, '-' and '.'";
  // Relies on the empty test above, since front() and back() need at least one character. Refuses
  // ".a", "a." and "a..b".
  if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
    return "the host of the backend address has an empty label";
  return {};
}

std::string ProblemaDePuerto(std::string_view puerto) {
  int valor = 0;
  const auto [fin, ec] = std::from_chars(puerto.data(), puerto.data() + puerto.size(), valor);
  // from_chars stops at the first character that is not a digit, so "80a" is caught by `fin`. "-1"
  // parses but fails the range, as does "70000"; "000080" fails on length.
  if (puerto.empty() || puerto.size() > 5 || ec != std::errc() || fin != puerto.data() + puerto.size() || valor < 1 ||
      valor > 65535)
    return "the port of the backend address must be a number from 1 to 65535";
  return {};
}

}  // namespace

std::string KemuBackendSettings::CheckOrigen(std::string_view origen) {
  if (!EmpiezaSinMayusculas(origen, kEsquema)) return "the backend address must start with https://";
  std::string_view autoridad = origen.substr(kEsquema.size());
  // Only one slash goes: "host:8443/" becomes "host:8443", while "host//" keeps one and is refused
  // by the next test.
  if (!autoridad.empty() && autoridad.back() == '/') autoridad.remove_suffix(1);
  if (autoridad.find_first_of("/?#") != std::string_view::npos)
    return "the backend address may hold nothing after the host and port but a final '/'";
  if (autoridad.find('@') != std::string_view::npos) return "the backend address may not carry a user name or password";
  const std::size_t dosPuntos = autoridad.find(':');
  // Without a colon `dosPuntos` is npos and substr takes the whole text as host. A second colon
  // falls into the port text and is refused there.
  if (std::string problema = ProblemaDeHost(autoridad.substr(0, dosPuntos)); !problema.empty()) return problema;
  if (dosPuntos != std::string_view::npos) return ProblemaDePuerto(autoridad.substr(dosPuntos + 1));
  return {};
}

const std::string& KemuBackendSettings::Origen() { return Actuales().origen; }

std::string KemuBackendSettings::ApiRoot() { return Actuales().origen + "/api"; }

std::string KemuBackendSettings::SetOrigen(std::string_view origen) {
  std::string problema = CheckOrigen(origen);
  if (!problema.empty()) return problema;
  std::string limpio(origen);
  // The check passed, so the text is not empty and ends in one slash at most. Leaving it would
  // make ApiRoot produce "//api".
  if (limpio.back() == '/') limpio.pop_back();
  // Scheme and host compare without case; one spelling keeps logs and the
  // probe's address alike.
  std::transform(limpio.begin(), limpio.end(), limpio.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Actuales().origen = std::move(limpio);
  return {};
}

const std::string& KemuBackendSettings::CaFile() { return Actuales().caFile; }

void KemuBackendSettings::SetCaFile(std::string path) { Actuales().caFile = std::move(path); }

void KemuBackendSettings::Reset() { Actuales() = Ajustes{}; }

}  // namespace kemu
