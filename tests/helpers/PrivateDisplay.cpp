#include "PrivateDisplay.h"

#include "MessageThread.h"

#include <X11/X.h>
#include <X11/XWDFile.h>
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

PrivateDisplay::PrivateDisplay (const Setup& setup)
{
    auto options = setup.serverOptions;

    // Monitors made by a client last only while a client is connected, unless the server never
    // resets.
    if (! setup.monitors.empty())
        options.push_back ("-noreset");

    if (setup.framebufferFile)
    {
        framebufferFolder = juce::File::createTempFile ("framebuffer");

        if (framebufferFolder.createDirectory())
            options.insert (options.end(), { "-fbdir", framebufferFolder.getFullPathName().toStdString() });
    }

    server = std::make_unique<ChildProcess> (ChildProcess::Options { serverArguments (setup.screen, options) });

    if (const auto number = server->waitForLine ([] (const std::string& line) { return ! line.empty(); }, 10s))
        displayName = ":" + *number;

    for (size_t i = 0; i < setup.monitors.size(); ++i)
    {
        const auto& [name, area] = setup.monitors[i];

        // The first takes the screen's own output, whose monitor would otherwise span them all.
        const auto geometry = std::to_string (area.getWidth()) + "/" + std::to_string (area.getWidth() / 4) + "x" + std::to_string (area.getHeight()) + "/"
                              + std::to_string (area.getHeight() / 4) + "+" + std::to_string (area.getX()) + "+" + std::to_string (area.getY());
        const auto made = run ({ "/usr/bin/xrandr", "--setmonitor", name, geometry, i == 0 ? "screen" : "none" });

        if (made.status != std::optional<int> (0))
        {
            std::cerr << "xrandr could not make the monitor " << name << " on " << displayName << '\n';
            displayName.clear();
        }
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // The server (and whatever runs on it) goes before the folder of its memory.
    windowManager.reset();
    server.reset();

    if (framebufferFolder != juce::File())
        framebufferFolder.deleteRecursively();
}

juce::Image PrivateDisplay::framebuffer (juce::Rectangle<int> area) const
{
    juce::MemoryBlock bytes;

    if (framebufferFolder == juce::File() || ! framebufferFolder.getChildFile ("Xvfb_screen0").loadFileAsData (bytes) || bytes.getSize() < sz_XWDheader)
        return {};

    // The file is an XWD image: a header of big-endian 32-bit numbers, the colour map, the pixels.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto field = [data] (size_t index) { return juce::ByteOrder::bigEndianInt (data + index * 4); };
    const auto headerSize = field (0), bitsPerPixel = field (11), bytesPerLine = field (12), colours = field (19);
    const auto width = (int) field (4), height = (int) field (5);
    const auto leastSignificantFirst = field (7) == LSBFirst;
    const auto pixelsAt = (size_t) headerSize + (size_t) colours * sz_XWDColor;
    const auto within = area.getIntersection ({ 0, 0, width, height });

    if (bitsPerPixel != 32 || ! leastSignificantFirst || within != area || pixelsAt + (size_t) bytesPerLine * (size_t) height > bytes.getSize())
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Least significant byte first: blue, green, red.
            const auto* pixel = data + pixelsAt + (size_t) (area.getY() + y) * bytesPerLine + (size_t) (area.getX() + x) * 4;
            image.setPixelAt (x, y, juce::Colour (pixel[2], pixel[1], pixel[0]));
        }
    }

    return image;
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
