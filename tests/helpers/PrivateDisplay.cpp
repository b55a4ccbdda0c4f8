#include "PrivateDisplay.h"

#include "MessageThread.h"

#include <iostream>

using namespace std::chrono_literals;

namespace
{
std::vector<std::string> serverArguments (const std::string& screen, const std::vector<std::string>& serverOptions)
{
    std::vector<std::string> arguments { "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp" };
    arguments.insert (arguments.end(), serverOptions.begin(), serverOptions.end());
    return arguments;
}
} // namespace

PrivateDisplay::PrivateDisplay (const std::string& screen, const std::vector<std::string>& serverOptions)
    : server (std::make_unique<ChildProcess> (ChildProcess::Options { serverArguments (screen, serverOptions) }))
{
    // Xvfb writes the number it took once it is ready for clients.
    if (const auto number = server->waitForLine ([] (const std::string& line) { return ! line.empty(); }, 10s))
        displayName = ":" + *number;
}

bool PrivateDisplay::startWindowManager()
{
    // A window manager says that it manages the screen through the root window's
    // _NET_SUPPORTING_WM_CHECK. Openbox takes a while to start on a busy machine, and now and then
    // ends at once there (status 1): it is given three tries.
    bool manages = false;

    for (int attempt = 0; attempt < 3 && ! manages; ++attempt)
    {
        ChildProcess::Options options { { "/usr/bin/openbox" }, { { "DISPLAY", displayName } } };
        options.readErrors = true;
        windowManager = std::make_unique<ChildProcess> (options);
        Outcome owner;

        MessageThread::waitUntil (
            [&] {
                owner = run ({ "/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK" });
                manages = owner.status == 0 && ! owner.lines.empty() && owner.lines.front().find ("window id") != std::string::npos;
                return manages || windowManager->hasExited();
            },
            30s);

        if (! manages)
        {
            const auto status = windowManager->waitForExit (0s);
            std::cerr << "openbox on " << displayName << (status.has_value() ? " ended with status " + std::to_string (*status) : std::string (" runs but does not manage"))
                      << "; xprop said: " << (owner.lines.empty() ? std::string ("nothing") : owner.lines.front()) << "; openbox said:";

            for (const auto& line : windowManager->outputLines())
                std::cerr << ' ' << line;

            std::cerr << '\n';
        }
    }

    return manages;
}

PrivateDisplay::Outcome PrivateDisplay::run (std::vector<std::string> arguments) const
{
    ChildProcess process ({ std::move (arguments), { { "DISPLAY", displayName } } });
    Outcome outcome;
    outcome.status = process.waitForExit (10s);
    process.waitForEndOfOutput (2s);
    outcome.lines = process.outputLines();
    return outcome;
}
