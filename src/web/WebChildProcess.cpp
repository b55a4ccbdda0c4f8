/*
 * Ties the program's web child, a copy of the program started with a marker argument, to its
 * parent, so the child ends when the parent does.
 */
#include "WebChildProcess.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#    include <csignal>
#    include <cstdlib>
#    include <cstring>
#    include <string>
#    include <sys/prctl.h>
#    include <unistd.h>
#endif

namespace WebChildProcess
{
void tieToParent ([[maybe_unused]] int argc, [[maybe_unused]] const char* const* argv)
{
#if JUCE_LINUX
    if (argc >= 2 && std::strcmp (argv[1], childArgument) == 0)
    {
        // The kernel sends the child SIGKILL when its parent ends. The parent's pid, set below
        // before any child starts, is compared with the current parent: a mismatch means that the
        // parent has already gone.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        // The parent may have ended before the request above took effect.
        if (const auto* parent = std::getenv (parentVariable))
            if (std::atol (parent) != (long) getppid())
                _exit (0);

        return;
    }

    // Only the parent gets this far; the child started later inherits the variable for the check
    // above.
    setenv (parentVariable, std::to_string ((long) getpid()).c_str(), 1);
#endif
}
} // namespace WebChildProcess
