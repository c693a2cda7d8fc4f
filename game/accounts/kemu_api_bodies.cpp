/*
 * Writes request bodies by appending members to one growing string. The braces are added when
 * Cerrar is called, so a builder can keep taking members and can be nested in another. Texto
 * escapes its value, but member names and ready-made JSON go in as they are and must already be
 * valid. Optional fields are left out when unused rather than sent as null. The login body goes
 * through the record writer instead of the builder.
 */
#include "game/accounts/kemu_api_bodies.h"

#include <algorithm>

#include "engine/base/json_escape.h"
#include "engine/base/text_excerpt.h"
#include "engine/store/json_record.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu {

// Every character below U+0020 is escaped, not only line feed, carriage
// return and tab: a raw control character makes the body invalid JSON, and a
// strict backend refuses the whole request. Bytes that are not UTF-8 become
// U+FFFD for the same reason, as the login body's writer does.
std::string KemuApiClient::EscapeJson(std::string_view s) { return engine::JsonEscaped(engine::ToValidUtf8(s)); }

namespace api {

CuerpoJson& CuerpoJson::Miembro(std::string_view nombre, std::string_view json) {
  // The first member gets no comma: after "a":1, adding b gives "a":1,"b":2. A name given twice is
  // written twice.
  if (!miembros_.empty()) miembros_ += ',';
  miembros_.append("\"").append(nombre).append("\":").append(json);
  return *this;
}

CuerpoJson& CuerpoJson::Texto(std::string_view nombre, std::string_view valor) {
  return Miembro(nombre, "\"" + KemuApiClient::EscapeJson(valor) + "\"");
}

CuerpoJson& CuerpoJson::Entero(std::string_view nombre, std::int64_t valor) {
  return Miembro(nombre, std::to_string(valor));
}

CuerpoJson& CuerpoJson::Logico(std::string_view nombre, bool valor) {
  return Miembro(nombre, valor ? "true" : "false");
}

// Copies the closed text of valor, so the nested object must be complete by now: members added to
// it later do not reach this one.
CuerpoJson& CuerpoJson::Objeto(std::string_view nombre, const CuerpoJson& valor) {
  return Miembro(nombre, valor.Cerrar());
}

std::string CuerpoLogin(std::string_view email, std::string_view password) {
  return engine::WriteJsonRecord(LoginRequest{std::string(email), std::string(password)});
}

std::string CuerpoRegistro(const DatosRegistro& d) {
  CuerpoJson cuerpo;
  cuerpo.Texto("nombre", d.nombre).Texto("email", d.email).Texto("password", d.password);
  cuerpo.Texto("fechaNacimiento", d.fechaNacimientoIso);
  // The PIN decides: a guardian's name or e-mail given without one is dropped with the whole
  // object.
  if (!d.tutorPin.empty()) {
    CuerpoJson tutor;
    tutor.Texto("nombre", d.tutorNombre).Texto("emailTutor", d.tutorEmail).Texto("pin", d.tutorPin);
    cuerpo.Objeto("tutor", tutor);
  }
  if (!d.genero.empty()) cuerpo.Texto("genero", d.genero);
  // The backend writes its e-mails in this language.
  cuerpo.Texto("idiomaPreferido", "es");
  return cuerpo.Cerrar();
}

// The flags decide what is sent, not the texts: a changed name that is empty still goes out. A PIN
// alone is no change and gives no body.
std::optional<std::string> CuerpoPerfil(std::string_view nombre, std::string_view email,
                                        std::string_view passwordActual, bool cambioNombre, bool cambioEmail,
                                        std::string_view pin) {
  if (!cambioNombre && !cambioEmail) return std::nullopt;
  CuerpoJson cuerpo;
  if (cambioNombre) cuerpo.Texto("nombre", nombre);
  if (cambioEmail) cuerpo.Texto("email", email).Texto("passwordActual", passwordActual);
  if (!pin.empty()) cuerpo.Texto("pin", pin);
  return cuerpo.Cerrar();
}

// Each optional tells "leave as it is" (no value, no member) from a new value, which is sent even
// when empty.
std::string CuerpoTutor(std::string_view pinActual, const std::optional<std::string>& nombre,
                        const std::optional<std::string>& emailTutor, const std::optional<std::string>& pinNuevo) {
  CuerpoJson cuerpo;
  cuerpo.Texto("pinActual", pinActual);
  if (nombre) cuerpo.Texto("nombre", *nombre);
  if (emailTutor) cuerpo.Texto("emailTutor", *emailTutor);
  if (pinNuevo) cuerpo.Texto("pinNuevo", *pinNuevo);
  return cuerpo.Cerrar();
}

std::string CuerpoEliminarCuenta(std::string_view password, std::string_view pin) {
  CuerpoJson cuerpo;
  cuerpo.Texto("password", password);
  if (!pin.empty()) cuerpo.Texto("pin", pin);
  return cuerpo.Cerrar();
}

std::string CuerpoProgreso(std::int32_t idEdificio, std::int32_t puntaje, bool completado,
                           std::int32_t tiempoEmpleadoSegundos) {
  CuerpoJson cuerpo;
  cuerpo.Entero("idEdificio", idEdificio).Entero("puntaje", puntaje).Logico("completado", completado);
  // A negative time, say -5, is sent as 0; the score above is sent unchanged.
  cuerpo.Entero("tiempoEmpleado", std::max(0, tiempoEmpleadoSegundos));
  return cuerpo.Cerrar();
}

std::string CuerpoUnCampo(std::string_view nombre, std::string_view valor) {
  // The temporary builder lives to the end of this expression, so the reference Texto returns is
  // still valid when Cerrar copies the text out.
  return CuerpoJson().Texto(nombre, valor).Cerrar();
}

}  // namespace api
}  // namespace kemu
