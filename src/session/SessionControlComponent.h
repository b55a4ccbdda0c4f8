#pragma once

#include "../shared/Log.h"
#include "../style/YubTextButton.h"
#include "ConnectionStatusLine.h"
#include "QuorelSession.h"
#include "SessionRegistry.h"

#include <functional>

class MainComponent;

// The selector panel: a title, a scrolling list with "Manual IP" and one button per session that
// the client hears, the selected session's version and address, and the "Auto" toggle beside
// "Connect". It also keeps the registry of heard sessions: records from the discovery thread
// arrive in batches through updateSessions (updateSession takes in one), and the 1 Hz timer drops
// sessions not heard for more than 2500 ms. While the client connects or waits for a server, a
// line between the details and the button row says so; Escape or its "Cancel" stops that.
//
// By keyboard, as a GTK window: Tab goes through "Manual IP", the list of sessions (one stop, at
// the selected session), "Cancel" while it shows, "Auto" and "Connect", in the order they show;
// Space and Return act on the control with the focus. Up and Down move the selection (and the
// focus, while it is in the list) through the list, and Return in the list connects. The list has
// the keyboard whenever the panel is shown. A right-click on a session's entry, or Shift+F10 or B
// with the entry's keyboard focus, selects it and asks for its backup menu.
class SessionControlComponent final : public juce::Component,
                                      public juce::Timer,
                                      private juce::FocusChangeListener,
                                      private juce::KeyListener
{
public:
    // owner receives connectToSession and must outlive the panel; it may be null (a panel on
    // its own, whose "Connect" then does nothing).
    explicit SessionControlComponent (MainComponent* owner);
    ~SessionControlComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    // Selects the session with this id, or the "Manual IP" entry when id is empty.
    void selectSession (juce::String id);

    // Selects the session with this id (the one whose page was shown) now, or as soon as it is
    // heard again, unless the user picks another entry first. Without an id, the session
    // announced from this address is the one (a page opened by its address). Nothing given
    // changes nothing.
    void keepSelected (const juce::String& id, const juce::String& address = {});

    // Takes in one record posted by the discovery thread.
    void updateSession (juce::String id, QuorelSession record);

    // Takes in the records that the discovery thread gathered, in the order heard.
    void updateSessions (std::vector<QuorelSession> records);

    void selectAtLeastOneSession();

    // Runs the "Connect" action on the current selection.
    void connect();

    // Checks an address as "Manual IP" does, and connects to it or says that it is not valid.
    void connectToTypedAddress (const juce::String& entered);

    // While the client cannot listen for announcements, the empty list says so instead of
    // claiming that there are no sessions.
    void setListening (bool isListening);

    // Asked to show the backup menu of a session, beside its entry.
    std::function<void (const QuorelSession& session, juce::Component& entry)> onBackupMenu;

    // The millisecond counter against which sessions are refreshed and expire; tests replace it.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    YubTextButton connectButton;
    YubTextButton autoConnectButton;
    QuorelSession selectedSession;
    MainComponent* mainComponent = nullptr;
    juce::Viewport sessionList;
    juce::Component sessionListContent;
    juce::OwnedArray<juce::Component> sessionButtons;
    YubTextButton manualButton;
    SessionRegistry sessions;

    // What the client is doing with a connection; hidden while it does nothing.
    ConnectionStatusLine connectionStatus;

    // The entry of the list that has the keyboard when the list is given it: the highlighted
    // session's, else "Manual IP".
    juce::Button& currentListEntry();

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* entry) override;
    juce::Array<juce::Button*> listEntries();
    bool listHasFocus();
    void giveTheListTheKeyboard();
    void updateListFocusStop();
    void scrollToShow (const juce::Component& entry);
    void moveSelection (int delta);
    void markSelected (const juce::String& id);
    bool takeIn (const juce::String& id, QuorelSession record);
    void askForBackupMenu (juce::Component& entry);
    void repaintPlaceholderIfNeeded();
    static juce::String describe (const QuorelSession&);

    static constexpr int scrollingRowWidth = 294;

    bool listening = true;
    juce::String remembered, rememberedAddress;
    bool placeholderShown = true;

    // Sessions heard and gone are logged a few a second at most; a full list once until it has
    // room again.
    Log::Throttle sessionLines { "sessions heard or gone" };
    bool fullListReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionControlComponent)
};
