// The login manager's idle inhibitor (org.freedesktop.login1.Manager.Inhibit)
// over the system bus. The call answers with a file descriptor; the
// inhibition lasts while that descriptor is open, so the token is the
// descriptor and releasing it is closing it.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>

#include "zo/platform/sleep_blocker.h"

namespace zo::platform {
namespace {

// The call runs on the caller's thread; a login manager that does not answer
// must not hold the program for long.
constexpr int kCallTimeoutMs = 5000;

class LogindSleepInhibitBackend final : public SleepInhibitBackend {
 public:
  std::optional<std::uint64_t> Inhibit(const std::string& who, const std::string& why) override {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (bus == nullptr) {
      g_clear_error(&error);
      return std::nullopt;
    }
    // The shared connection would otherwise end the whole program when the
    // bus goes away.
    g_dbus_connection_set_exit_on_close(bus, FALSE);

    GUnixFDList* descriptors = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "idle", who.c_str(), why.c_str(), "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &descriptors, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
      g_clear_error(&error);
      if (descriptors != nullptr) g_object_unref(descriptors);
      return std::nullopt;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    int fd = -1;
    if (descriptors != nullptr) {
      if (index >= 0 && index < g_unix_fd_list_get_length(descriptors))
        fd = g_unix_fd_list_get(descriptors, index, &error);  // a close-on-exec duplicate
      g_clear_error(&error);
      g_object_unref(descriptors);  // closes the list's own copies
    }
    if (fd < 0) return std::nullopt;
    return static_cast<std::uint64_t>(fd);
  }

  bool Release(std::uint64_t token) override {
    // On Linux the descriptor is gone after close() whatever it reports, so
    // an interrupted close still ended the inhibition.
    return ::close(static_cast<int>(token)) == 0 || errno == EINTR;
  }
};

}  // namespace

std::shared_ptr<SleepInhibitBackend> SystemSleepInhibitBackend() {
  return std::make_shared<LogindSleepInhibitBackend>();
}

}  // namespace zo::platform
