#include "ShowMode.h"

#include "../platform/linux/FullScreenWindow.h"
#include "../platform/linux/HeldKeys.h"
#include "../platform/linux/Monitors.h"
#include "../shared/Log.h"

namespace
{
const juce::String wayBackName { "Alt+Home" };

// A window manager takes a moment to carry out a request: the window is not asked again sooner.
constexpr juce::uint32 placeSettleMs = 1500;
} // namespace

// Alt+Home is the client's way back to the list (see MainComponent); Ctrl+Shift+F12 is taken by no
// browser, desktop or show-control page that the project knows of.
const juce::KeyPress ShowMode::wayBackKey { juce::KeyPress::homeKey, juce::ModifierKeys::altModifier, 0 };
const juce::KeyPress ShowMode::toggleKey { juce::KeyPress::F12Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 };

ShowMode::ShowMode (juce::Component& contentToUse, ShowModeSetting& settingToUse)
    : content (contentToUse), setting (settingToUse), pointer (contentToUse)
{
}

ShowMode::~ShowMode()
{
    stopTimer (placeTimer);
    stopTimer (holdTimer);
}

void ShowMode::start (bool askedOn, const juce::String& monitor)
{
    monitorName = monitor;
    on = askedOn || setting.isOn();

    if (on)
        Log::info (juce::String ("show mode is on (") + (askedOn ? "--show" : "as stored in " + ShowModeSetting::defaultFile().getFullPathName()) + ")"
                   + (monitorName.isNotEmpty() ? ", on the monitor " + monitorName : juce::String()));

    apply();
}

void ShowMode::setOn (bool shouldBeOn)
{
    if (on == shouldBeOn)
        return;

    on = shouldBeOn;
    setting.store (on);
    Log::info (juce::String ("show mode turned ") + (on ? "on" : "off") + " by the operator (Ctrl+Shift+F12)");
    apply();
}

bool ShowMode::keyPressed (const juce::KeyPress& key, bool listShown)
{
    if (key == toggleKey)
    {
        if (! on || listShown)
            setOn (! on);
        else
            Log::info ("show mode is turned off from the list: hold " + wayBackName + " for 2 s to get there first");

        return true;
    }

    if (! on)
        return false;

    // Still held after the way back was taken: the list does not take it for a glance at the page.
    if (key == wayBackKey && holding)
        return true;

    if (key == wayBackKey && ! listShown)
    {
        holding = true;
        tookWayBack = false;
        holdBegan = juce::Time::getMillisecondCounter();
        Log::info (wayBackName + " pressed: kept held for 2 s, it goes back to the list (show mode)");
        startTimer (holdTimer, holdPollMs);
        return true;
    }

    // The window stays full screen; a page's own full screen still ends with Escape, in the page.
    return key == juce::KeyPress (juce::KeyPress::F11Key);
}

void ShowMode::timerCallback (int timerId)
{
    if (timerId == holdTimer)
        pollHold();
    else
        keepFullScreen();
}

void ShowMode::pollHold()
{
    if (! HeldKeys::areDown (wayBackKey))
    {
        if (! tookWayBack)
            Log::info (wayBackName + " let go before 2 s: the page stays (show mode)");

        holding = false;
        stopTimer (holdTimer);
        return;
    }

    if (! tookWayBack && juce::Time::getMillisecondCounter() - holdBegan >= (juce::uint32) holdMs)
    {
        tookWayBack = true;
        Log::info (wayBackName + " held for 2 s: back to the list, as the operator asked (show mode stays on)");

        if (onWayBack != nullptr)
            onWayBack();
    }
}

void ShowMode::apply()
{
    // The owner hears of it while the window is still as it was.
    if (onChanged != nullptr)
        onChanged (on);

    pointer.setActive (on);

    if (on)
    {
        lastPlaceReport = {};
        lastPlaceChange = 0;
        startTimer (placeTimer, placeCheckMs);
        keepFullScreen();
    }
    else
    {
        stopTimer (placeTimer);
        stopTimer (holdTimer);
        holding = false;

        if (auto* window = content.findParentComponentOfClass<juce::ResizableWindow>(); window != nullptr && FullScreenWindow::isOn (*window))
            FullScreenWindow::set (*window, false);
    }
}

void ShowMode::keepFullScreen()
{
    auto* window = content.findParentComponentOfClass<juce::ResizableWindow>();

    if (window == nullptr || window->getPeer() == nullptr || ! window->isVisible())
        return;

    const auto report = [this] (const juce::String& text, bool isProblem) {
        if (std::exchange (lastPlaceReport, text) != text)
            Log::write (isProblem ? Log::Level::warning : Log::Level::info, "show mode: " + text);
    };

    const auto now = juce::Time::getMillisecondCounter();

    if (lastPlaceChange != 0 && now - lastPlaceChange < placeSettleMs)
        return;

    std::optional<Monitors::Monitor> monitor;

    if (monitorName.isNotEmpty())
    {
        monitor = Monitors::find (monitorName);

        if (! monitor.has_value())
            report ("there is no monitor " + monitorName + " (monitors: " + Monitors::describe (Monitors::list()) + "); full screen where the window is until it comes", true);
    }

    if (! monitor.has_value())
    {
        if (! FullScreenWindow::isOn (*window))
        {
            lastPlaceChange = now;
            FullScreenWindow::set (*window, true);
        }

        return;
    }

    if (FullScreenWindow::fills (*window, monitor->area))
    {
        report ("full screen on the monitor " + monitor->name + " (" + juce::String (monitor->area.getWidth()) + "x" + juce::String (monitor->area.getHeight()) + ")", false);
        return;
    }

    lastPlaceChange = now;

    // Full screen elsewhere: it leaves that monitor first, and is moved at the next check.
    if (FullScreenWindow::isOn (*window))
        FullScreenWindow::set (*window, false);
    else
        FullScreenWindow::setOn (*window, monitor->area);
}
