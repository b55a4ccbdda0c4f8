#include "../web/WebChildProcess.h"
#include "MainComponent.h"
#include "QueuedWindowEvents.h"
#include "QuitRequests.h"

#include <csignal>

// The application: one main window whose content is the main component, the display kept awake
// while it runs, and every way of quitting (the close button, the window manager, SIGTERM and
// SIGINT) taken through systemRequestedQuit.
class QuorelClientApplication final : public juce::JUCEApplication
{
public:
    QuorelClientApplication() = default;

    const juce::String getApplicationName() override { return "Quorel Client"; }
    const juce::String getApplicationVersion() override { return QUOREL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        quitRequests = std::make_unique<QuitRequests>();
        queuedWindowEvents = std::make_unique<QueuedWindowEvents>();
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
        juce::Desktop::setScreenSaverEnabled (false);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        queuedWindowEvents = nullptr;
        quitRequests = nullptr;

        // The framework lets the screen saver run again when its desktop goes away, after the
        // windowing system is gone; done here, it needs no second connection to the display.
        juce::Desktop::setScreenSaverEnabled (true);
    }

    void systemRequestedQuit() override
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    //==============================================================================
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name)
            : juce::DocumentWindow (name, juce::Colour (0xff0f0f0f), juce::DocumentWindow::allButtons, false)
        {
            // Set before the socket and the web view exist: writing to a closed connection
            // must not end the process.
            std::signal (SIGPIPE, SIG_IGN);

            setUsingNativeTitleBar (true);
            setContentOwned (std::make_unique<MainComponent>().release(), true);
            setResizable (true, false);
            setResizeLimits (500, 500, 100000, 100000);

            // A stored size larger than the screen (an edited or damaged state file) would make a
            // window that the display cannot show and whose back buffer alone takes gigabytes.
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            const auto fits = screen != nullptr ? screen->userArea : getBounds();
            centreWithSize (juce::jmin (getWidth(), fits.getWidth()), juce::jmin (getHeight(), fits.getHeight()));

            // The native window is made only now, finished: on Linux every change of window
            // style made after it exists shows it for a moment, at 128 x 128 in the corner.
            addToDesktop();
            setVisible (true);
        }

        void parentHierarchyChanged() override
        {
            lookAndFeelChanged();
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QuitRequests> quitRequests;
    std::unique_ptr<QueuedWindowEvents> queuedWindowEvents;
};

//==============================================================================
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new QuorelClientApplication();
}

int main (int argc, char* argv[])
{
    WebChildProcess::tieToParent (argc, argv);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
