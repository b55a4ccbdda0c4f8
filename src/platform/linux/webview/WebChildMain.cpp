// The client's web child: started by the client with the two ends of its pipes,
//   quorel-client-web <fd to read> <fd to write>
// it shows the session's page in a window that the client embeds (see WebChild).

#include "WebChild.h"

#include <EGL/egl.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int descriptorFrom (const char* text)
{
    char* end = nullptr;
    const auto value = std::strtol (text, &end, 10);
    return end != text && *end == 0 && value > 2 && value < 65536 ? (int) value : -1;
}

// Pages are drawn in software and handed over in shared memory, so this process has no use for a
// graphics driver; WebKit still opens one, and Mesa's software driver brings LLVM with it, about
// 20 MB of this process's memory. The EGL dispatcher reads its list of drivers once, at its first
// call: made here with an empty list, it keeps the driver out of this process alone. WebKit's web process, which cannot start without one, is started later with
// the environment as it was. A DMA-BUF renderer that the user turned back on needs the driver here.
void leaveTheGraphicsDriverOut()
{
    if (const auto* dmabufOff = std::getenv ("WEBKIT_DISABLE_DMABUF_RENDERER"); dmabufOff == nullptr || std::strcmp (dmabufOff, "1") != 0)
        return;

    const char* const variable = "__EGL_VENDOR_LIBRARY_FILENAMES";
    const auto* before = std::getenv (variable);
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string> (before) : std::nullopt;

    setenv (variable, "/dev/null", 1);
    eglQueryString (EGL_NO_DISPLAY, EGL_EXTENSIONS);

    if (kept.has_value())
        setenv (variable, kept->c_str(), 1);
    else
        unsetenv (variable);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3 || descriptorFrom (argv[1]) < 0 || descriptorFrom (argv[2]) < 0)
    {
        std::cerr << "quorel-client-web: the web view of Quorel Client, started by quorel-client only" << std::endl;
        return 2;
    }

    // The child ends with the client, however the client ends; the client may have ended before
    // the request took effect.
    prctl (PR_SET_PDEATHSIG, SIGKILL);

    if (const auto* parent = std::getenv ("QUOREL_WEB_PARENT_PID"); parent == nullptr || std::atol (parent) != (long) getppid())
        return 0;

    // The client's pipe may close while a report is on its way: that is an end, not a crash.
    std::signal (SIGPIPE, SIG_IGN);

    // What the engine keeps (cookies, storage, caches) is the operator's alone; downloads get the
    // operator's own umask back when they are saved.
    const auto userUmask = umask (077);

    // The window is embedded into an X window: WebKit cannot draw under Wayland there.
    gdk_set_allowed_backends ("x11");
    leaveTheGraphicsDriverOut();
    g_set_prgname ("quorel-client");

    if (! gtk_init_check (nullptr, nullptr))
    {
        std::cerr << "quorel-client-web: cannot open the display" << std::endl;
        return 1;
    }

    WebChild child (descriptorFrom (argv[1]), descriptorFrom (argv[2]), userUmask);
    return child.run();
}
