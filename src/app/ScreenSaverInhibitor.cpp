#include "ScreenSaverInhibitor.h"

#include "../shared/Log.h"

#if JUCE_LINUX || JUCE_BSD
#    include <dbus/dbus.h>

namespace
{
constexpr const char* service = "org.freedesktop.ScreenSaver";
constexpr const char* path = "/org/freedesktop/ScreenSaver";
constexpr const char* interface = "org.freedesktop.ScreenSaver";
constexpr int callTimeoutMs = 1000;

// The session bus's address: the environment's, else the user's bus in XDG_RUNTIME_DIR; empty
// when there is none. An address by which the library would start a bus of its own
// ("autolaunch:", dbus-launch's bus for the display, which outlives the client) counts as none,
// and so does one that turns the bus off ("disabled:", set for the web view where there is none).
std::string sessionBusAddress()
{
    juce::StringArray usable;

    for (const auto& address : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {}), ";", {}))
        if (address.isNotEmpty() && ! address.startsWith ("autolaunch:") && ! address.startsWith ("disabled:"))
            usable.add (address);

    if (! usable.isEmpty())
        return usable.joinIntoString (";").toStdString();

    const auto runtimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtimeFolder.isEmpty() || ! juce::File (runtimeFolder).getChildFile ("bus").exists())
        return {};

    auto* escaped = dbus_address_escape_value (juce::File (runtimeFolder).getChildFile ("bus").getFullPathName().toRawUTF8());
    const auto address = "unix:path=" + std::string (escaped != nullptr ? escaped : "");
    dbus_free (escaped);
    return address;
}
} // namespace

// A private connection: the hold belongs to it, and goes with it at the latest.
struct ScreenSaverInhibitor::Bus
{
    ~Bus()
    {
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
    }

    // Calls a method of the screen saver; gives the reply, or nothing with why in the log.
    DBusMessage* call (const char* method, const std::function<void (DBusMessage*)>& addArguments)
    {
        auto* message = dbus_message_new_method_call (service, path, interface, method);

        if (message == nullptr)
            return nullptr;

        addArguments (message);

        DBusError error;
        dbus_error_init (&error);
        auto* reply = dbus_connection_send_with_reply_and_block (connection, message, callTimeoutMs, &error);
        dbus_message_unref (message);

        if (reply == nullptr)
        {
            Log::info (juce::String ("the desktop's screen saver is not held off: ") + method + " failed (" + error.message + ")");
            dbus_error_free (&error);
        }

        return reply;
    }

    DBusConnection* connection = nullptr;
};

ScreenSaverInhibitor::ScreenSaverInhibitor (const juce::String& applicationName, const juce::String& reason)
{
    // The bus is opened by its address, never as "the session bus": without one, the library
    // would start a bus of its own for the display and leave it running.
    const auto address = sessionBusAddress();

    if (address.empty())
    {
        Log::info ("no session bus, so the desktop's screen saver is not held off");
        return;
    }

    DBusError error;
    dbus_error_init (&error);
    auto* connection = dbus_connection_open_private (address.c_str(), &error);

    if (connection != nullptr && ! dbus_bus_register (connection, &error))
    {
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
        connection = nullptr;
    }

    if (connection == nullptr)
    {
        Log::info (juce::String ("no session bus, so the desktop's screen saver is not held off (") + error.message + ")");
        dbus_error_free (&error);
        return;
    }

    // A bus that goes away must not end the program.
    dbus_connection_set_exit_on_disconnect (connection, false);
    bus = std::make_unique<Bus>();
    bus->connection = connection;

    const auto name = applicationName.toStdString();
    const auto why = reason.toStdString();

    auto* reply = bus->call ("Inhibit", [&] (DBusMessage* message) {
        const auto* nameText = name.c_str();
        const auto* whyText = why.c_str();
        dbus_message_append_args (message, DBUS_TYPE_STRING, &nameText, DBUS_TYPE_STRING, &whyText, DBUS_TYPE_INVALID);
    });

    if (reply == nullptr)
        return;

    dbus_uint32_t received = 0;

    if (dbus_message_get_args (reply, nullptr, DBUS_TYPE_UINT32, &received, DBUS_TYPE_INVALID))
    {
        cookie = received;
        Log::info ("the desktop's screen saver is held off while the client runs");
    }

    dbus_message_unref (reply);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (cookie != 0)
    {
        auto* reply = bus->call ("UnInhibit", [this] (DBusMessage* message) {
            dbus_uint32_t released = cookie;
            dbus_message_append_args (message, DBUS_TYPE_UINT32, &released, DBUS_TYPE_INVALID);
        });

        if (reply != nullptr)
            dbus_message_unref (reply);
    }
}
#else
struct ScreenSaverInhibitor::Bus
{
};

ScreenSaverInhibitor::ScreenSaverInhibitor (const juce::String&, const juce::String&) {}
ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;
#endif
