/*
 * Asks GSettings whether desktop animations are on and answers the opposite. Each step checks that
 * the next one is allowed: a schema source, then the schema, then the key and its type, and only
 * then the value. A step that fails gives no answer instead of a guess.
 */
#include "engine/device/desktop_motion_setting.h"

#ifdef KEMU_HAVE_GIO
#include <gio/gio.h>

#include <memory>
#endif

namespace engine {

#ifdef KEMU_HAVE_GIO
namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "enable-animations";

struct SchemaUnref {
  void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); }
};
struct KeyUnref {
  void operator()(GSettingsSchemaKey* k) const { g_settings_schema_key_unref(k); }
};
struct ObjectUnref {
  void operator()(GSettings* o) const { g_object_unref(o); }
};

// Reading a key of another type through g_settings_get_boolean is a critical
// error, so the key's type is checked first.
bool HasBooleanKey(GSettingsSchema* schema) {
  // Asking GIO for a key that the schema lacks is a programming error, so its presence is tested
  // first.
  if (!g_settings_schema_has_key(schema, kKey)) return false;
  const std::unique_ptr<GSettingsSchemaKey, KeyUnref> key(g_settings_schema_get_key(schema, kKey));
  return key && g_variant_type_equal(g_settings_schema_key_get_value_type(key.get()), G_VARIANT_TYPE_BOOLEAN);
}

}  // namespace

std::optional<bool> ReadDesktopReducesMotion() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // GIO's own, not ours to free
  if (source == nullptr) return std::nullopt;
  // TRUE also searches the parent sources, so a schema found only in a later data folder counts.
  const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(g_settings_schema_source_lookup(source, kSchema, TRUE));
  if (!schema || !HasBooleanKey(schema.get())) return std::nullopt;
  // The two nulls choose the default backend and the schema's own path.
  const std::unique_ptr<GSettings, ObjectUnref> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
  if (!settings) return std::nullopt;
  // The setting says that animations are on, the result that motion is reduced, hence the
  // comparison with FALSE.
  return g_settings_get_boolean(settings.get(), kKey) == FALSE;
}

#else

// Built without GIO there is nothing to ask, so the answer is always unknown.
std::optional<bool> ReadDesktopReducesMotion() { return std::nullopt; }

#endif

}  // namespace engine
