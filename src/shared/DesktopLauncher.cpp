#include "DesktopLauncher.h"

#include "../shared/Log.h"

#if JUCE_LINUX || JUCE_BSD
#    include <spawn.h>
#    include <sys/wait.h>
#    include <thread>

extern char** environ;
#endif

namespace
{
bool launch (const juce::String& what)
{
#if JUCE_LINUX || JUCE_BSD
    // posix_spawn starts the opener without a shell; a thread of its own waits for it (it hands
    // its work to the browser or file manager and ends), so no process is left behind.
    const auto argument = what.toStdString();
    char opener[] = "xdg-open";
    char* const argv[] = { opener, const_cast<char*> (argument.c_str()), nullptr };
    pid_t pid = 0;

    if (posix_spawnp (&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return false;

    std::thread ([pid] {
        int status = 0;
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {}
    }).detach();

    return true;
#else
    return juce::URL (what).launchInDefaultBrowser();
#endif
}
} // namespace

namespace DesktopLauncher
{
bool openWebPage (const juce::String& url)
{
    if (! (url.startsWithIgnoreCase ("http://") || url.startsWithIgnoreCase ("https://")) || url.containsAnyOf ("\r\n"))
        return false;

    if (launch (url))
        return true;

    Log::warning ("the desktop's browser could not be started for " + url + " (xdg-open)");
    return false;
}

bool openFolder (const juce::File& folder)
{
    return folder.isDirectory() && launch (folder.getFullPathName());
}
} // namespace DesktopLauncher
