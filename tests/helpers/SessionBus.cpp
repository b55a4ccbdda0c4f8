/*
 * Starts a private dbus-daemon and takes the bus address from its first output line that begins
 * with "unix:". A server thread then owns org.freedesktop.ScreenSaver on that bus and answers
 * Inhibit and UnInhibit, logging each call under the mutex for calls(). The constructor waits
 * until the thread reports serving or failed, for at most 200 waits of 25 ms (5 s). The destructor
 * clears serving and joins the thread.
 */
#include "SessionBus.h"

#include <dbus/dbus.h>

using namespace std::chrono_literals;

SessionBus::SessionBus()
    : daemon ({ { "/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1" } })
{
    // --print-address=1 makes the daemon print its address on standard output; with no such line
    // within 10 s the address stays empty and serve() fails at once.
    if (const auto line = daemon.waitForLine ([] (const std::string& l) { return l.rfind ("unix:", 0) == 0; }, 10s))
        busAddress = *line;

    server = std::thread ([this] { serve(); });

    // The stand-in owns its name before anyone may call it.
    for (int i = 0; i < 200 && standIn == StandIn::starting; ++i)
        std::this_thread::sleep_for (25ms);
}

SessionBus::~SessionBus()
{
    // The loop checks this flag only between reads, each waiting at most 100 ms, so the join below
    // takes about that long.
    serving = false;

    if (server.joinable())
        server.join();
}

std::vector<std::string> SessionBus::calls()
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

void SessionBus::serve()
{
    if (busAddress.empty())
    {
        standIn = StandIn::failed;
        return;
    }

    DBusError error;
    dbus_error_init (&error);
    auto* connection = dbus_connection_open_private (busAddress.c_str(), &error);

    // DO_NOT_QUEUE makes the request fail rather than wait when another connection owns the name;
    // any answer but primary owner counts as failure.
    if (connection == nullptr || ! dbus_bus_register (connection, &error)
        || dbus_bus_request_name (connection, "org.freedesktop.ScreenSaver", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    {
        dbus_error_free (&error);

        if (connection != nullptr)
        {
            dbus_connection_close (connection);
            dbus_connection_unref (connection);
        }

        standIn = StandIn::failed;
        return;
    }

    standIn = StandIn::serving;

    // read_write returns false once the connection is closed, which also ends the loop.
    while (serving && dbus_connection_read_write (connection, 100))
    {
        while (auto* message = dbus_connection_pop_message (connection))
        {
            DBusMessage* reply = nullptr;

            if (dbus_message_is_method_call (message, "org.freedesktop.ScreenSaver", "Inhibit"))
            {
                const char *application = nullptr, *reason = nullptr;
                // With no error object, malformed arguments leave the pointers null, and they are
                // recorded as empty strings.
                dbus_message_get_args (message, nullptr, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    received.push_back (std::string ("Inhibit ") + (application != nullptr ? application : "") + " | " + (reason != nullptr ? reason : ""));
                }

                reply = dbus_message_new_method_return (message);
                dbus_uint32_t given = cookie;
                dbus_message_append_args (reply, DBUS_TYPE_UINT32, &given, DBUS_TYPE_INVALID);
            }
            else if (dbus_message_is_method_call (message, "org.freedesktop.ScreenSaver", "UnInhibit"))
            {
                dbus_uint32_t released = 0;
                dbus_message_get_args (message, nullptr, DBUS_TYPE_UINT32, &released, DBUS_TYPE_INVALID);

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    received.push_back ("UnInhibit " + std::to_string (released));
                }

                reply = dbus_message_new_method_return (message);
            }

            // Calls other than these two get no reply.
            if (reply != nullptr)
            {
                dbus_connection_send (connection, reply, nullptr);
                dbus_message_unref (reply);
            }

            dbus_message_unref (message);
        }
    }

    dbus_connection_close (connection);
    dbus_connection_unref (connection);
}
