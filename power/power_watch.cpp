#include "power/power_watch.h"

#include <gio/gio.h>

#include <iterator>

#include "base/log.h"

namespace {

struct Service {
    const char* name;
    const char* path;
    const char* interface;
};

constexpr Service kUPower = {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"};
// power-profiles-daemon's name before and after it moved under UPower; either may run.
constexpr Service kProfiles[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

}  // namespace

struct PowerWatch::State {
    // The bus's replies and signals come here only, so that the host's loop alone runs them.
    GMainContext* context = g_main_context_new();
    GCancellable* cancel = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    GDBusProxy* upower = nullptr;
    GDBusProxy* profiles[std::size(kProfiles)] = {};

    ~State() {
        g_cancellable_cancel(cancel);
        // Let the cancelled calls finish before their targets go.
        drain();
        g_clear_object(&upower);
        for (GDBusProxy*& proxy : profiles) g_clear_object(&proxy);
        if (bus) {
            g_signal_handlers_disconnect_by_data(bus, this);
            // A connection of its own is closed by its owner; nothing waits for it.
            g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
            g_clear_object(&bus);
        }
        g_object_unref(cancel);
        g_main_context_unref(context);
    }

    // Runs what has arrived. The context is the thread's default meanwhile, so that the proxies
    // made in a reply send their own signals here too.
    void drain() {
        g_main_context_push_thread_default(context);
        while (g_main_context_iteration(context, FALSE)) {}
        g_main_context_pop_thread_default(context);
    }

    // A proxy that follows the service's properties, appearing and going with the service.
    void watch(GDBusConnection* connection, const Service& service, GDBusProxy** slot) {
        struct Made {
            GDBusProxy** slot;
            const char* name;
        };
        g_dbus_proxy_new(
            connection,
            static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START |
                                         G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS),
            nullptr, service.name, service.path, service.interface, cancel,
            [](GObject*, GAsyncResult* result, gpointer data) {
                const Made* made = static_cast<Made*>(data);
                GError* error = nullptr;
                GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
                if (proxy) {
                    *made->slot = proxy;
                } else {
                    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                        Log(LogLevel::Debug, "not following %s: %s", made->name, error->message);
                    g_error_free(error);
                }
                delete made;
            },
            new Made{slot, service.name});
    }
};

PowerWatch::PowerWatch() : state_(std::make_unique<State>()) {
    // A connection of the watch's own: the shared one of g_bus_get would end the whole
    // program (SIGTERM) if the bus closed before it could be told not to.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, state_->cancel, &error);
    if (!address) {
        Log(LogLevel::Debug, "no system bus, so no battery or power profile to follow: %s", error->message);
        g_error_free(error);
        return;
    }
    g_main_context_push_thread_default(state_->context);
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, state_->cancel,
        [](GObject*, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
            if (!bus) {
                if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                    Log(LogLevel::Debug, "no system bus, so no battery or power profile to follow: %s", error->message);
                g_error_free(error);
                return;
            }
            State* state = static_cast<State*>(data);
            // A bus that goes (restarted) leaves no stale answer behind: no cap until the next start.
            g_signal_connect(bus, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
                                 State* state = static_cast<State*>(data);
                                 g_clear_object(&state->upower);
                                 for (GDBusProxy*& proxy : state->profiles) g_clear_object(&proxy);
                                 Log(LogLevel::Debug, "the system bus closed: no battery or power profile to follow");
                             }),
                             state);
            state->bus = bus;
            state->watch(bus, kUPower, &state->upower);
            for (size_t i = 0; i < std::size(kProfiles); ++i) state->watch(bus, kProfiles[i], &state->profiles[i]);
        },
        state_.get());
    g_main_context_pop_thread_default(state_->context);
    g_free(address);
}

PowerWatch::~PowerWatch() = default;

void PowerWatch::dispatch() { state_->drain(); }

std::string PowerWatch::savingReason() const {
    // A proxy's cached properties follow PropertiesChanged, and are empty while its service is gone.
    if (state_->upower) {
        if (GVariant* value = g_dbus_proxy_get_cached_property(state_->upower, "OnBattery")) {
            const bool onBattery = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
            g_variant_unref(value);
            // On AC with a charge limit UPower says "not charging", never OnBattery.
            if (onBattery) return "on battery";
        }
    }
    for (GDBusProxy* proxy : state_->profiles) {
        if (!proxy) continue;
        GVariant* value = g_dbus_proxy_get_cached_property(proxy, "ActiveProfile");
        if (!value) continue;
        const bool saver = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
                           g_strcmp0(g_variant_get_string(value, nullptr), "power-saver") == 0;
        g_variant_unref(value);
        if (saver) return "power-saver profile";
    }
    return "";
}
