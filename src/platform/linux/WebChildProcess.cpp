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
    // printed a warning. Settings then live in memory, and the bridge stays off.
    const auto* runtimeFolder = std::getenv ("XDG_RUNTIME_DIR");
    const auto hasSessionBus = std::getenv ("DBUS_SESSION_BUS_ADDRESS") != nullptr
                               || (runtimeFolder != nullptr && access ((std::string (runtimeFolder) + "/bus").c_str(), F_OK) == 0);

    if (! hasSessionBus)
    {
        setenv ("GSETTINGS_BACKEND", "memory", 0);
        setenv ("NO_AT_BRIDGE", "1", 0);

        // Nor does anything start a bus of its own for the display (dbus-launch), which outlived
        // the client and held the display while it started.
        setenv ("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
#endif
}
} // namespace WebChildProcess
