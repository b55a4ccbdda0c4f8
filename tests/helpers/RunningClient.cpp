/*
 * Runs the real client as a child process with its home and XDG folders in a temporary home, finds
 * its window on an X display, and drives and inspects it from outside: pixels captured from the
 * screen, clicks, drags and keys sent through xdotool, sockets read from /proc. Every position a
 * test gives is relative to the window, and is added to the bounds that waitForWindow stored, so
 * waitForWindow must run first. The display string, empty for the tests' own display, goes both
 * into the client's environment and into each xdotool run.
 */
#include "RunningClient.h"

#include "MessageThread.h"
#include "Rendering.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
ChildProcess::Options optionsFor (const TemporaryHome& home, const RunningClient::Start& start, const std::string& display)
{
    ChildProcess::Options options;
    options.arguments.push_back (start.program);
    options.arguments.insert (options.arguments.end(), start.arguments.begin(), start.arguments.end());
    options.environment = start.environment;
    options.unsetEnvironment = start.unsetEnvironment;
    const auto homePath = home.folder().getFullPathName().toStdString();
    // Assigning with [] overrides any HOME that the test put in start.environment.
    options.environment["HOME"] = homePath;

    // The folders of settings, data and caches (and the downloads named there) are the temporary
    // home's too, whatever the environment of the tests says.
    for (const auto& [variable, folder] : { std::pair { "XDG_CONFIG_HOME", "/.config" }, { "XDG_DATA_HOME", "/.local/share" }, { "XDG_CACHE_HOME", "/.cache" } })
        options.environment.emplace (variable, homePath + folder);

    if (! display.empty())
        options.environment["DISPLAY"] = display;

    options.workingDirectory = start.workingDirectory;
    // With readLog, the client's error stream is read as well, so its log shows up among the
    // output lines.
    options.readErrors = start.readLog;
    return options;
}

// Runs xdotool with these arguments on a display (the tests' own when empty); whether it did what
// it was asked.
bool xdotool (const std::string& display, std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), "/usr/bin/xdotool");
    std::map<std::string, std::string> environment;

    if (! display.empty())
        environment["DISPLAY"] = display;

    ChildProcess process ({ std::move (arguments), environment, false });
    // A timeout gives no status and counts as failure, like a nonzero exit.
    return process.waitForExit (std::chrono::seconds (10)) == std::optional<int> (0);
}
} // namespace

RunningClient::RunningClient (const TemporaryHome& home)
    : RunningClient (home, Start {})
{
}

RunningClient::RunningClient (const TemporaryHome& home, const Start& start, const std::string& displayToUse)
    : display (displayToUse), screen (displayToUse), process (optionsFor (home, start, displayToUse))
{
}

std::optional<X11Screen::Window> RunningClient::waitForWindow (int timeoutMs)
{
    // The window is looked for by its title and the client's process id.
    const auto shown = screen.waitForWindow ("Quorel Client", process.pid(), timeoutMs);

    if (shown.has_value())
        window = *shown;

    return shown;
}

bool RunningClient::listensOnUdpPort (int port) const
{
    std::set<std::string> inodes;
    // Each open descriptor of the client is a link in /proc/PID/fd, and a socket's link reads
    // socket:[INODE].
    const auto fdFolder = "/proc/" + std::to_string (process.pid()) + "/fd";

    if (auto* folder = opendir (fdFolder.c_str()))
    {
        while (auto* entry = readdir (folder))
        {
            char target[256] = {};
            const auto length = readlink ((fdFolder + "/" + entry->d_name).c_str(), target, sizeof (target) - 1);
            // readlink gives -1 for entries that are not links, such as "." and "..", so length 0
            // gives an empty link, which the prefix test below skips.
            const std::string link (target, length > 0 ? (size_t) length : 0);

            if (link.rfind ("socket:[", 0) == 0)
                inodes.insert (link.substr (8, link.size() - 9));
        }

        closedir (folder);
    }

    // /proc/net/udp lists the namespace's IPv4 UDP sockets, one per line, with the local address
    // as hex IP:hex port and the inode in the tenth column; only IPv4 sockets are found this way.
    std::ifstream table ("/proc/net/udp");
    std::string line;
    std::getline (table, line); // the heading

    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;

        // The port is hexadecimal: 0100007F:1F90 gives port 8080.
        const auto localPort = std::stoi (local.substr (local.find (':') + 1), nullptr, 16);

        // A matching port is not enough on its own: the socket must also be one of the client's
        // own descriptors.
        if (localPort == port && inodes.count (inode) > 0)
            return true;
    }

    return false;
}

juce::Colour RunningClient::pixel (juce::Point<int> inWindow)
{
    // A point relative to the window becomes a screen point by adding the window's top-left
    // corner.
    const auto at = window.bounds.getPosition() + inWindow;
    return screen.capture ({ at.x, at.y, 1, 1 }).getPixelAt (0, 0);
}

bool RunningClient::shows (juce::Point<int> inWindow, juce::Colour expected, std::chrono::milliseconds timeout)
{
    // The pixel is captured again at each poll; a tolerance of 8 per channel is wider than
    // Rendering's default of 3.
    return MessageThread::waitUntil ([&] { return Rendering::near (pixel (inWindow), expected, 8); }, timeout);
}

juce::Image RunningClient::capture()
{
    return screen.capture (window.bounds);
}

bool RunningClient::click (juce::Point<int> inWindow)
{
    const auto at = window.bounds.getPosition() + inWindow;
    // Button 1 is the left mouse button.
    return xdotool (display, { "mousemove", std::to_string (at.x), std::to_string (at.y), "click", "1" });
}

bool RunningClient::rightClick (juce::Point<int> inWindow)
{
    const auto at = window.bounds.getPosition() + inWindow;
    // Button 3 is the right mouse button.
    return xdotool (display, { "mousemove", std::to_string (at.x), std::to_string (at.y), "click", "3" });
}

bool RunningClient::moveMouse (juce::Point<int> inWindow)
{
    const auto at = window.bounds.getPosition() + inWindow;
    return xdotool (display, { "mousemove", std::to_string (at.x), std::to_string (at.y) });
}

bool RunningClient::drag (juce::Point<int> from, juce::Point<int> to)
{
    const auto origin = window.bounds.getPosition();
    // Each move is followed by a 0.1 s pause, so that the moves come as separate events.
    const auto at = [&] (juce::Point<int> p) {
        const auto onScreen = origin + p;
        return std::vector<std::string> { "mousemove", std::to_string (onScreen.x), std::to_string (onScreen.y), "sleep", "0.1" };
    };

    std::vector<std::string> arguments = at (from);
    const auto press = std::vector<std::string> { "mousedown", "1", "sleep", "0.3" };
    arguments.insert (arguments.end(), press.begin(), press.end());

    // A few steps near the start make it a drag; the rest carry it over.
    for (int step = 1; step <= 10; ++step)
    {
        // Ten equal steps, with the last one landing on to: from (0,0) to (100,50), step 3 gives
        // (300,150) / 10 = (30,15); integer division rounds toward zero.
        const auto through = from + (to - from) * step / 10;
        const auto move = at (through);
        arguments.insert (arguments.end(), move.begin(), move.end());
    }

    for (const auto* last : { "sleep", "0.5", "mouseup", "1", "sleep", "0.3" })
        arguments.push_back (last);

    return xdotool (display, arguments);
}

bool RunningClient::pressKeys (const std::vector<std::string>& keys)
{
    // windowfocus --sync waits until the client's window has the focus, and --delay 100 puts 100
    // ms between keys.
    std::vector<std::string> arguments { "windowfocus", "--sync", std::to_string (window.id), "key", "--delay", "100" };
    arguments.insert (arguments.end(), keys.begin(), keys.end());
    return xdotool (display, arguments);
}

bool RunningClient::dismissMessageBox (const juce::String& title, int timeoutMs)
{
    const auto box = screen.waitForWindow (title, process.pid(), timeoutMs);

    if (! box.has_value())
        return false;

    // The box is found by title and process id like the main window; success also needs it gone
    // within 5 s after Return.
    return xdotool (display, { "windowfocus", "--sync", std::to_string (box->id), "key", "Return" })
           && MessageThread::waitUntil ([&] { return screen.findWindows (title, process.pid()).empty(); }, std::chrono::seconds (5));
}

std::optional<pid_t> RunningClient::webContentProcess() const
{
    // Gives the first of the living processes that is a web content process, or none.
    for (auto pid : process.livingProcesses())
        if (ChildProcess::isWebContentProcess (pid))
            return pid;

    return std::nullopt;
}

std::optional<pid_t> RunningClient::webChild() const
{
    // The same search as webContentProcess, with isWebChild as the test.
    for (auto pid : process.livingProcesses())
        if (ChildProcess::isWebChild (pid))
            return pid;

    return std::nullopt;
}
