#include "WebChildProcess.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#    include <cstdlib>
#    include <string>
#    include <unistd.h>
#endif

namespace WebChildProcess
{
void setEngineEnvironment()
{
#if JUCE_LINUX
    // The web child draws its pages in software (it turns WebKit's hardware acceleration off),
    // so WebKit's DMA-BUF renderer, which shares graphics buffers between its
    // processes, and GTK's own use of GL only cost memory; some graphics stacks even draw WebKit
    // blank with it. Settings of the user's own stay.
    setenv ("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv ("GDK_GL", "disable", 0);

    // Without a session bus (a kiosk's X session, a service), GTK's settings (the file chooser
    // keeps some) cannot reach dconf and the accessibility bridge cannot reach its bus: each use
    // printed a warning. Settings then live in memory, and the bridge stays off. GLib and WebKit
    // would also start a bus of their own for the display (dbus-launch, with the accessibility
    // bus behind it, and ~/.dbus) that outlived the client: an address that names no transport
    // lets them start none.
    const auto* runtimeFolder = std::getenv ("XDG_RUNTIME_DIR");
    const auto* busAddress = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    const auto hasSessionBus = (busAddress != nullptr && *busAddress != 0)
                               || (runtimeFolder != nullptr && access ((std::string (runtimeFolder) + "/bus").c_str(), F_OK) == 0);

    if (! hasSessionBus)
    {
        setenv ("GSETTINGS_BACKEND", "memory", 0);
        setenv ("NO_AT_BRIDGE", "1", 0);
        setenv ("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
#endif
}
} // namespace WebChildProcess
