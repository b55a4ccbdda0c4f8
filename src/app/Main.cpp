#include "../platform/linux/QueuedWindowEvents.h"
#include "../platform/linux/WebChildConnection.h"
#include "../platform/linux/WebChildProcess.h"
#include "../shared/Log.h"
#include "../style/PanelColours.h"
#include "ApplicationIcon.h"
#include "CommandLine.h"
#include "MainComponent.h"
#include "QuitRequests.h"
#include "ScreenSaverInhibitor.h"

#include <csignal>
#include <cstring>
#include <iostream>

#if JUCE_LINUX || JUCE_BSD
#    include <X11/Xlib.h>
#endif

namespace
{
// What the command line asked for, read before the framework starts.
CommandLine commandLine;

// Whether the display has the X server's screen saver extension, through which the framework
// holds the screen saver off. XWayland has none, and asking for it there made Xlib print that
// it is missing at every start and quit.
bool displayHasScreenSaverExtension = true;
} // namespace

// The application: one main window whose content is the main component, the display kept awake
// while it runs, and every way of quitting (the close button, the window manager, SIGTERM, SIGINT
// and SIGHUP) taken through systemRequestedQuit.
class QuorelClientApplication final : public juce::JUCEApplication
{
public:
    QuorelClientApplication() = default;

    const juce::String getApplicationName() override { return "Quorel Client"; }
    const juce::String getApplicationVersion() override { return QUOREL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        Log::info (getApplicationName() + " " + getApplicationVersion() + " started");

        // Set before the socket and the web view exist: writing to a closed connection must not
        // end the process.
        std::signal (SIGPIPE, SIG_IGN);

        quitRequests = std::make_unique<QuitRequests>();

        // The main component comes before its window, and the web view first in it, so that the
        // web view takes over its child process (started in main) and sends it its first load
        // before anything else: WebKit's start-up is the longest step to the first page.
        MainComponent::StartOptions options;
        options.connectAddress = commandLine.connectAddress;
        options.session = commandLine.session;
        options.show = commandLine.show;
        options.screen = commandLine.screen.value_or (juce::String());
        auto content = std::make_unique<MainComponent> (options);
        queuedWindowEvents = std::make_unique<QueuedWindowEvents>();
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), std::move (content));
        if (displayHasScreenSaverExtension)
            juce::Desktop::setScreenSaverEnabled (false);

        screenSaverInhibitor = std::make_unique<ScreenSaverInhibitor> (getApplicationName(), "Showing Quorel Director sessions");
    }

    void shutdown() override
    {
        Log::info ("quitting");
        screenSaverInhibitor = nullptr;
        mainWindow = nullptr;
        queuedWindowEvents = nullptr;
        quitRequests = nullptr;

        // The framework lets the screen saver run again when its desktop goes away, after the
        // windowing system is gone; done here, it needs no second connection to the display.
        // (Where it was never held off, this asks the display for nothing.)
        juce::Desktop::setScreenSaverEnabled (true);
    }

    void systemRequestedQuit() override
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    //==============================================================================
    class MainWindow final : public juce::DocumentWindow,
                             private juce::Timer
    {
    public:
        MainWindow (const juce::String& name, std::unique_ptr<MainComponent> content)
            : juce::DocumentWindow (name, PanelColours::window, juce::DocumentWindow::allButtons, false)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (content.release(), true);
            setResizable (true, false);
            setResizeLimits (500, 500, 100000, 100000);

            // A stored or default size larger than the screen (a desktop at 150 %, an edited
            // state file) would make a window that runs off the screen, or that the display
            // cannot show at all and whose back buffer alone takes gigabytes. The window manager's
            // frame is not known before the window is shown; it is counted in once it is.
            placeInWorkArea ({}, true);

            // The native window is made only now, finished: on Linux every change of window
            // style made after it exists shows it for a moment, at 128 x 128 in the corner.
            addToDesktop();

            // The window manager shows it on the window, in task switchers and docks.
            if (auto* peer = getPeer())
                peer->setIcon (ApplicationIcon::create (64));

            setVisible (true);
            startTimer (frameCheckIntervalMs);
        }

        // The window's base was built before the main component made its look-and-feel the
        // default; the window takes it up (its title-bar buttons, its colours) once it is placed.
        void parentHierarchyChanged() override
        {
            lookAndFeelChanged();
        }

        void closeButtonPressed() override
        {
            if (auto* main = dynamic_cast<MainComponent*> (getContentComponent()))
                main->closeRequested();
            else
                juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        // Centres the window (its frame included) in the screen's work area, smaller where it
        // does not fit; unless asked to centre it anyway, a window that fits stays where it is.
        // The main component keeps the size it was asked for to store, for as long as it has the
        // fitted size.
        void placeInWorkArea (juce::BorderSize<int> frame, bool centreAnyway)
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            const auto* screen = isOnDesktop() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

            if (screen == nullptr)
                return;

            // At another scale than 1, the framework rounds the frame down to logical pixels and
            // places the window by that: a margin of two logical pixels keeps the frame inside.
            const auto margin = frame.isEmpty() || juce::approximatelyEqual (screen->scale, 1.0) ? 0 : 2;
            const auto area = frame.subtractedFrom (screen->userArea).reduced (margin);

            // Told before anything returns: the window manager may have fitted the window itself.
            if (auto* main = dynamic_cast<MainComponent*> (getContentComponent()))
                main->screenRoomIs ({ area.getWidth(), area.getHeight() }, { getWidth(), getHeight() });

            if (! centreAnyway && area.contains (getScreenBounds()))
                return;

            setBounds (area.withSizeKeepingCentre (juce::jmin (getWidth(), area.getWidth()), juce::jmin (getHeight(), area.getHeight())));
        }

        // The window manager says how large its frame is soon after the window is shown; without
        // one (or with a frame of nothing), the window was placed right at the start.
        void timerCallback() override
        {
            // Show mode places the window itself, full screen on its monitor.
            if (auto* main = dynamic_cast<MainComponent*> (getContentComponent()); main != nullptr && main->isInShowMode())
            {
                stopTimer();
                return;
            }

            const auto* peer = getPeer();
            const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
            const auto known = frame && ! (*frame).isEmpty();

            if (known || ++frameChecks * frameCheckIntervalMs >= frameWaitMs)
                stopTimer();

            if (known)
                placeInWorkArea (*frame, false);
        }

        static constexpr int frameCheckIntervalMs = 50, frameWaitMs = 5000;
        int frameChecks = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QuitRequests> quitRequests;
    std::unique_ptr<QueuedWindowEvents> queuedWindowEvents;
    std::unique_ptr<ScreenSaverInhibitor> screenSaverInhibitor;
};

//==============================================================================
namespace
{
// Whether there is a display to open windows on (the framework cannot start without one); also
// notes what of it the client asks for later.
bool displayCanBeOpened()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = XOpenDisplay (nullptr))
    {
        int opcode = 0, firstEvent = 0, firstError = 0;
        displayHasScreenSaverExtension = XQueryExtension (display, "MIT-SCREEN-SAVER", &opcode, &firstEvent, &firstError) != 0;
        XCloseDisplay (display);
        return true;
    }

    const auto* name = std::getenv ("DISPLAY");
    std::cerr << "quorel-client: cannot open the display"
              << (name != nullptr && *name != 0 ? std::string (" \"") + name + "\"" : std::string (": DISPLAY is not set"))
              << "; it needs a graphical desktop" << std::endl;
    return false;
#else
    return true;
#endif
}
} // namespace

//==============================================================================
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new QuorelClientApplication();
}

int main (int argc, char* argv[])
{
    WebChildProcess::setEngineEnvironment();
    commandLine = CommandLine::parse (argc, argv);

    switch (commandLine.action)
    {
        case CommandLine::Action::help:
            std::cout << CommandLine::usage();
            return 0;

        case CommandLine::Action::version:
            std::cout << "quorel-client " << QUOREL_VERSION << std::endl;
            return 0;

        case CommandLine::Action::refuse:
            std::cerr << "quorel-client: " << commandLine.problem << " (quorel-client --help lists the options)" << std::endl;
            return 2;

        case CommandLine::Action::run:
            break;
    }

    if (! displayCanBeOpened())
        return 1;

    // WebKit's start is the longest step to the first page: the web child starts now, once the
    // display is known to answer, and the web view takes it over.
    WebChildConnection::startAhead();

    Log::setVerbose (commandLine.verbose);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
