#include "zo/platform/system_appearance.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

namespace zo::platform {
namespace {

// Long enough for the portal to be started on its first call, short enough
// not to hang start-up when the bus is wedged.
constexpr int kPortalTimeoutMs = 2000;

// The session bus address from the environment or the usual per-user socket.
// Deliberately never GLib's autolaunch, which would start a bus of its own.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// Unwraps nested variants (the older Read method wraps the value twice).
std::optional<std::uint32_t> PortalValue(GVariant* reply) {
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  std::optional<std::uint32_t> result;
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) result = g_variant_get_uint32(value);
  if (value) g_variant_unref(value);
  return result;
}

GVariant* CallPortalSettings(GDBusConnection* connection, const char* method) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", method,
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, &error);
  g_clear_error(&error);
  return reply;
}

// A settings object for `schemaId` holding `key` of `type`, over a store that
// holds the user's values; null otherwise. The caller unrefs it.
GSettings* OpenSettings(std::string_view schemaId, std::string_view key, const GVariantType* type) {
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  if (!schemas) return nullptr;
  const std::string schemaName(schemaId);
  const std::string keyName(key);
  GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, schemaName.c_str(), TRUE);
  if (!schema) return nullptr;
  GSettings* settings = nullptr;
  if (g_settings_schema_has_key(schema, keyName.c_str())) {
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, keyName.c_str());
    const bool typeMatches = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), type);
    g_settings_schema_key_unref(schemaKey);
    GSettingsBackend* backend = typeMatches ? g_settings_backend_get_default() : nullptr;
    if (backend) {
      // The in-memory and null stores only hold the schema defaults, which
      // say nothing about the user's desktop.
      const std::string_view backendType = G_OBJECT_TYPE_NAME(backend);
      if (backendType != "GMemorySettingsBackend" && backendType != "GNullSettingsBackend") {
        settings = g_settings_new_full(schema, backend, nullptr);
      }
      g_object_unref(backend);
    }
  }
  g_settings_schema_unref(schema);
  return settings;
}

class GioAppearanceSettingsSource final : public AppearanceSettingsSource {
 public:
  explicit GioAppearanceSettingsSource(std::string busAddress) : busAddress_(std::move(busAddress)) {}

  std::optional<std::uint32_t> PortalColorScheme() override {
    const std::string address = busAddress_.empty() ? SessionBusAddress() : busAddress_;
    if (address.empty()) return std::nullopt;
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!connection) return std::nullopt;
    // ReadOne is the current method; portals before version 2 only have Read.
    GVariant* reply = CallPortalSettings(connection, "ReadOne");
    if (!reply) reply = CallPortalSettings(connection, "Read");
    std::optional<std::uint32_t> result;
    if (reply) {
      result = PortalValue(reply);
      g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return result;
  }

  std::optional<std::string> SettingString(std::string_view schema, std::string_view key) override {
    GSettings* settings = OpenSettings(schema, key, G_VARIANT_TYPE_STRING);
    if (!settings) return std::nullopt;
    gchar* value = g_settings_get_string(settings, std::string(key).c_str());
    std::string result = value ? value : "";
    g_free(value);
    g_object_unref(settings);
    return result;
  }

  std::optional<bool> SettingBool(std::string_view schema, std::string_view key) override {
    GSettings* settings = OpenSettings(schema, key, G_VARIANT_TYPE_BOOLEAN);
    if (!settings) return std::nullopt;
    const bool value = g_settings_get_boolean(settings, std::string(key).c_str());
    g_object_unref(settings);
    return value;
  }

 private:
  std::string busAddress_;
};

}  // namespace

std::unique_ptr<AppearanceSettingsSource> MakeGioAppearanceSettingsSource(std::string busAddress) {
  return std::make_unique<GioAppearanceSettingsSource>(std::move(busAddress));
}

std::optional<SystemColorScheme> QuerySystemColorScheme() {
  GioAppearanceSettingsSource source({});
  return ColorSchemeFromSettings(source);
}

AccessibilitySettings QuerySystemAccessibility() {
  GioAppearanceSettingsSource source({});
  return AccessibilityFromSettings(source);
}

}  // namespace zo::platform
