#pragma once
// The JSON bodies of the backend's requests, written as text: an object
// without spaces, members in a fixed order, strings escaped through
// KemuApiClient::EscapeJson, integers in decimal. Internal to the client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemu::api {

// Builds one JSON object member by member.
class CuerpoJson {
 public:
  CuerpoJson& Texto(std::string_view nombre, std::string_view valor);
  CuerpoJson& Entero(std::string_view nombre, std::int64_t valor);
  CuerpoJson& Logico(std::string_view nombre, bool valor);
  CuerpoJson& Objeto(std::string_view nombre, const CuerpoJson& valor);
  std::string Cerrar() const { return "{" + miembros_ + "}"; }

 private:
  CuerpoJson& Miembro(std::string_view nombre, std::string_view json);
  std::string miembros_;
};

struct DatosRegistro {
  std::string_view nombre, email, password, fechaNacimientoIso, genero;
  std::string_view tutorNombre, tutorEmail, tutorPin;  // no guardian while tutorPin is empty
};

std::string CuerpoLogin(std::string_view email, std::string_view password);
std::string CuerpoRegistro(const DatosRegistro& d);
// Nothing to send (no change asked for) gives no body.
std::optional<std::string> CuerpoPerfil(std::string_view nombre, std::string_view email,
                                        std::string_view passwordActual, bool cambioNombre, bool cambioEmail,
                                        std::string_view pin);
std::string CuerpoTutor(std::string_view pinActual, const std::optional<std::string>& nombre,
                        const std::optional<std::string>& emailTutor, const std::optional<std::string>& pinNuevo);
std::string CuerpoEliminarCuenta(std::string_view password, std::string_view pin);
std::string CuerpoProgreso(std::int32_t idEdificio, std::int32_t puntaje, bool completado,
                           std::int32_t tiempoEmpleadoSegundos);
// {"nombre":"valor"}: the e-mail of a recovery or resend, the PIN of a check.
std::string CuerpoUnCampo(std::string_view nombre, std::string_view valor);

}  // namespace kemu::api
