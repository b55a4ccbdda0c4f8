#include "SessionControlComponent.h"

#include "../app/MainComponent.h"
#include "../shared/Log.h"
#include "../shared/WarningBox.h"
#include "../style/PanelColours.h"
#include "ConnectionChecks.h"
#include "Main_MacHelper.h"

namespace
{
void setText (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

// Half of an integer in double precision, before the caller truncates toward zero.
double half (int value)
{
    return value * 0.5;
}
} // namespace

SessionControlComponent::SessionControlComponent (MainComponent* owner)
{
    mainComponent = owner;
    startTimerHz (1);

    sessionList.setViewedComponent (&sessionListContent, false);
    addAndMakeVisible (sessionList);

    // Rows are 294 wide once the list scrolls: the vertical bar takes the rest of the 300, and
    // the content never needs a horizontal bar.
    sessionList.setScrollBarThickness (300 - scrollingRowWidth);
    sessionList.setScrollBarsShown (true, false);

    setText (manualButton, "Manual IP");
    PanelColours::applyTo (manualButton);
    manualButton.onClick = [this] { selectSession ({}); };
    sessionListContent.addAndMakeVisible (manualButton);

    // The list's entries take the keyboard when clicked, as a list's rows do; the list itself is
    // no stop of its own, its entries are.
    manualButton.setMouseClickGrabsKeyboardFocus (true);
    manualButton.addKeyListener (this);
    sessionList.setWantsKeyboardFocus (false);

    setText (autoConnectButton, "Auto");
    PanelColours::applyTo (autoConnectButton);
    autoConnectButton.setClickingTogglesState (true);
    autoConnectButton.setConnectedEdges (juce::Button::ConnectedOnRight);

    setText (connectButton, "Connect");
    PanelColours::applyTo (connectButton);
    connectButton.onClick = [this] { connect(); };
    connectButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    addAndMakeVisible (connectButton);

    addAndMakeVisible (autoConnectButton);
    addChildComponent (connectionStatus);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SessionControlComponent::~SessionControlComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

//==============================================================================
void SessionControlComponent::paint (juce::Graphics& g)
{
    const auto listBox = sessionList.getBounds().toFloat();

    g.setColour (PanelColours::list);
    g.fillRoundedRectangle (listBox, 10.0f);

    if (sessionButtons.isEmpty())
    {
        g.setColour (PanelColours::dimText);

        // Without a bound socket an empty list would look like an empty network; the longer
        // message may take two lines of the list.
        if (listening)
            g.drawText ("No Quorel Director sessions available", listBox, juce::Justification::centred, true);
        else
            g.drawFittedText ("Cannot listen for Quorel Director sessions on UDP port 51560", listBox.toNearestInt().reduced (10, 0),
                              juce::Justification::centred, 2, 1.0f);
    }

    if (selectedSession.id.isNotEmpty())
    {
        const auto detailBox = [&listBox] (float offset) { return juce::Rectangle<float> (listBox.getX(), listBox.getBottom() + offset, 100.0f, 10.0f); };

        g.setFont (g.getCurrentFont().withHeight (10.0f));
        g.setColour (PanelColours::dimText);
        g.drawText ("Version", detailBox (10.0f), juce::Justification::centredLeft, true);
        g.drawText ("IP-address", detailBox (50.0f), juce::Justification::centredLeft, true);

        g.setFont (g.getCurrentFont().withHeight (12.0f));
        g.setColour (PanelColours::brightText);
        g.drawText (selectedSession.version, detailBox (25.0f), juce::Justification::centredLeft, true);
        g.drawText (selectedSession.ipAddress, detailBox (65.0f), juce::Justification::centredLeft, true);
    }

    g.setColour (PanelColours::brightText);
    g.setFont (g.getCurrentFont().withHeight (20.0f));
    g.drawText ("Select Quorel Director session", juce::Rectangle<int> (0, 50, getWidth(), 50), juce::Justification::centred, true);
}

void SessionControlComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    sessionList.setBounds ((int) (half (w) - 150), 100, 300, (int) (half (h) - 100));

    const auto contentHeight = 55 + 47 * sessionButtons.size();
    sessionListContent.setSize (300, contentHeight);

    // Rows make room for the scroll bar once the list scrolls.
    const auto rowWidth = contentHeight > sessionList.getHeight() ? scrollingRowWidth : 300;
    manualButton.setBounds (0, 0, rowWidth, 45);

    for (int i = 0; i < sessionButtons.size(); ++i)
        sessionButtons.getUnchecked (i)->setBounds (0, 55 + 47 * i, rowWidth, 45);

    const auto rowY = (int) half (h + sessionList.getY() + sessionList.getHeight() + 65);
    connectButton.setBounds ((int) (half (w) - 70), rowY, 220, 45);
    autoConnectButton.setBounds ((int) (half (w) - 150), rowY, 79, 45);

    // The connection's line goes in the middle of the free space between the selected session's
    // details (which end 75 below the list) and the button row, across the panel.
    const auto freeTop = sessionList.getBottom() + 75;
    connectionStatus.setBounds (20, (freeTop + rowY) / 2 - ConnectionStatusLine::height / 2, juce::jmax (0, w - 40), ConnectionStatusLine::height);
}

void SessionControlComponent::visibilityChanged()
{
    if (isShowing())
        giveTheListTheKeyboard();
}

void SessionControlComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent == nullptr || ! isShowing())
        return;

    // A window that gets the focus keeps it for itself; while the panel shows, the keys are the
    // list's.
    if (focusedComponent == getTopLevelComponent())
        giveTheListTheKeyboard();
    else if (sessionListContent.isParentOf (focusedComponent))
        scrollToShow (*focusedComponent);
}

void SessionControlComponent::timerCallback()
{
    const juce::uint32 now = clock();

    if (sessions.empty())
        return;

    const auto expired = sessions.expire (now);
    const auto silence = juce::String (SessionRegistry::expiryMs / 1000.0, 1) + " s";

    const auto hadFocus = listHasFocus();

    for (const auto& entry : expired.gone)
    {
        if (sessionLines.allows (now))
            Log::info ("session gone (not heard for " + silence + "): " + describe (entry));

        sessionButtons.removeObject (entry.button);
    }

    // A session whose address fell silent while another one announced it is listed at that one
    // now; so is the selection, which otherwise still led to the silent address.
    for (const auto& entry : expired.moved)
    {
        Log::warning ("session now announced from another address (its first was not heard for " + silence + "): " + describe (entry));

        if (selectedSession.id == entry.id)
        {
            selectedSession.ipAddress = entry.ipAddress;
            repaint();
        }
    }

    sessionLines.flush (now);

    if (! sessions.isFull())
        fullListReported = false;

    if (! expired.gone.empty())
    {
        selectAtLeastOneSession();
        resized();
        repaintPlaceholderIfNeeded();

        // An entry that went with the keyboard leaves it to the list.
        if (hadFocus && ! listHasFocus())
            giveTheListTheKeyboard();
    }
}

//==============================================================================
void SessionControlComponent::selectSession (juce::String id)
{
    markSelected (id);
    repaint();
    toFront (true);
}

void SessionControlComponent::markSelected (const juce::String& id)
{
    const auto keysInTheList = listHasFocus();

    for (auto& [key, entry] : sessions)
    {
        if (key == id)
            selectedSession = entry;

        entry.button->setToggleState (key == id, juce::dontSendNotification);
    }

    if (id.isEmpty())
        selectedSession.id = {};

    manualButton.setToggleState (id.isEmpty(), juce::dontSendNotification);
    updateListFocusStop();

    // The keyboard follows the selection within the list: Return there connects to what is
    // selected.
    if (keysInTheList)
        giveTheListTheKeyboard();

    // The session the user picked is picked again when it comes back after it went silent; one
    // the user turned away from is not.
    remembered = id;
    rememberedAddress = {};
}

void SessionControlComponent::keepSelected (const juce::String& id, const juce::String& address)
{
    if (id.isNotEmpty() && sessions.count (id) > 0)
    {
        markSelected (id);
    }
    else if (id.isNotEmpty())
    {
        remembered = id;
    }
    else if (address.isNotEmpty())
    {
        // A page opened by its address before its session was heard: the session announced from
        // there is the one it showed.
        for (const auto& [key, entry] : sessions)
            if (entry.ipAddress == address)
                return markSelected (key);

        rememberedAddress = address;
    }

    repaint();
}

void SessionControlComponent::updateSession (juce::String id, QuorelSession record)
{
    if (takeIn (id, std::move (record)))
    {
        resized();
        repaintPlaceholderIfNeeded();
    }
}

void SessionControlComponent::updateSessions (std::vector<QuorelSession> records)
{
    // The list is laid out once for the whole batch, not once for every new session in it.
    bool added = false;

    for (auto& record : records)
    {
        const auto id = record.id;
        added = takeIn (id, std::move (record)) || added;
    }

    if (added)
    {
        resized();
        repaintPlaceholderIfNeeded();
    }
}

bool SessionControlComponent::takeIn (const juce::String& id, QuorelSession record)
{
    record.id = id;
    const auto heard = sessions.hear (record, clock());

    if (heard == SessionRegistry::Heard::heardElsewhere)
        Log::warning ("session announced from two addresses: " + describe (sessions.at (id)) + ", and from " + record.ipAddress
                      + "; it stays at " + sessions.at (id).ipAddress + " for as long as that is heard");

    // Another address only keeps a contender alive: what is listed and selected stays at the
    // session's own address.
    if (heard == SessionRegistry::Heard::heardElsewhere || heard == SessionRegistry::Heard::refreshedElsewhere)
        return false;

    if (heard == SessionRegistry::Heard::added)
    {
        if (sessionLines.allows())
            Log::info ("session heard: " + describe (record));

        auto& entry = sessions.at (id);
        auto* button = static_cast<YubTextButton*> (sessionButtons.add (std::make_unique<YubTextButton>()));
        entry.button = button;

        setText (*button, entry.name);
        button->setToggleable (true);
        button->onClick = [this, id] { selectSession (id); };
        PanelColours::applyTo (*button);
        button->setMouseClickGrabsKeyboardFocus (true);
        button->addKeyListener (this);
        button->addMouseListener (this, false);
        sessionListContent.addAndMakeVisible (button);

        if ((id == remembered && id.isNotEmpty()) || (rememberedAddress.isNotEmpty() && rememberedAddress == record.ipAddress))
            markSelected (id);

        selectAtLeastOneSession();
        updateListFocusStop();
    }
    else if (heard == SessionRegistry::Heard::refusedAsFull && ! std::exchange (fullListReported, true))
    {
        Log::warning ("the list holds " + juce::String ((int) sessions.getCapacity()) + " sessions, as many as it can: sessions heard for the first "
                                                                                        "time are not listed until others go (the first one refused: "
                      + describe (record) + ")");
    }

    // The selection follows the latest announcement, so the address used for connecting stays
    // current even though the registry keeps what was first heard.
    if (selectedSession.id == id)
    {
        selectedSession = std::move (record);
        repaint();
    }

    return heard == SessionRegistry::Heard::added;
}

juce::String SessionControlComponent::describe (const QuorelSession& session)
{
    return "\"" + session.name + "\" (id \"" + session.id + "\", version " + session.version + ") at " + session.ipAddress;
}

void SessionControlComponent::repaintPlaceholderIfNeeded()
{
    // The list's placeholder is the panel's own drawing, under the rows: it has to go when the
    // first row comes and come back when the last one goes, whatever else repaints.
    if (std::exchange (placeholderShown, sessionButtons.isEmpty()) != sessionButtons.isEmpty())
        repaint (sessionList.getBounds());
}

juce::Button& SessionControlComponent::currentListEntry()
{
    for (auto* entry : listEntries())
        if (entry != &manualButton && entry->getToggleState())
            return *entry;

    return manualButton;
}

juce::Array<juce::Button*> SessionControlComponent::listEntries()
{
    // In list order: "Manual IP", then the sessions as first heard.
    juce::Array<juce::Button*> entries { &manualButton };

    for (auto* c : sessionButtons)
        entries.add (static_cast<juce::Button*> (c));

    return entries;
}

bool SessionControlComponent::listHasFocus()
{
    return sessionListContent.hasKeyboardFocus (true);
}

void SessionControlComponent::giveTheListTheKeyboard()
{
    // A dialog that is open (the address dialog) keeps the keyboard.
    if (auto& entry = currentListEntry(); entry.isShowing() && ! isCurrentlyBlockedByAnotherModalComponent())
        entry.grabKeyboardFocus();
}

void SessionControlComponent::updateListFocusStop()
{
    // Tab stops at "Manual IP" and at one session, the highlighted one or else the first: a long
    // list takes one Tab, not one a session. Up and Down go through the rest.
    auto& stop = currentListEntry();
    bool first = true;

    for (auto* c : sessionButtons)
    {
        c->setWantsKeyboardFocus (c == &stop || (first && &stop == &manualButton));
        first = false;
    }
}

void SessionControlComponent::scrollToShow (const juce::Component& entry)
{
    const auto top = entry.getY();
    const auto bottom = entry.getBottom();
    const auto viewTop = sessionList.getViewPositionY();
    const auto viewHeight = sessionList.getViewHeight();

    if (top < viewTop)
        sessionList.setViewPosition (0, top);
    else if (bottom > viewTop + viewHeight)
        sessionList.setViewPosition (0, bottom - viewHeight);
}

void SessionControlComponent::selectAtLeastOneSession()
{
    for (const auto& [id, entry] : sessions)
        if (entry.button->getToggleState())
            return;

    if (! sessions.empty())
    {
        manualButton.setToggleState (true, juce::dontSendNotification);
        return;
    }

    selectedSession = {};
}

void SessionControlComponent::setListening (bool isListening)
{
    if (std::exchange (listening, isListening) != isListening)
        repaint();
}

//==============================================================================
void SessionControlComponent::connect()
{
    if (mainComponent == nullptr)
        return;

    if (selectedSession.id.isEmpty())
    {
        ShowNativeDialogAndReturnIpOrCancel (
            "Enter manual IP",
            [safeThis = SafePointer<SessionControlComponent> (this)] (const juce::String& entered) {
                if (safeThis != nullptr)
                    safeThis->connectToTypedAddress (entered);
            },
            [] {},
            getPeer());
        return;
    }

    if (isAcceptedServerVersion (selectedSession.version))
        mainComponent->connectToSession (selectedSession.ipAddress);
    else
        ShowWarningBox ("Incompatible version", "This version of Quorel Client needs Quorel Director version 1.2.0 or above.");
}

void SessionControlComponent::connectToTypedAddress (const juce::String& entered)
{
    if (isValidIPv4Address (entered))
        mainComponent->connectToSession (entered);
    else
        ShowWarningBox ("IP not valid", "The entered IP is not a valid IPv4 address");
}

//==============================================================================
bool SessionControlComponent::keyPressed (const juce::KeyPress& key, juce::Component* entry)
{
    // Return in the list connects to the entry with the keyboard, as a double click on a row of
    // a list opens it; Up and Down move through the list from there (a scrolling list would
    // take them for itself otherwise).
    if (key == juce::KeyPress::returnKey)
    {
        if (auto* button = dynamic_cast<juce::Button*> (entry); button != nullptr && button->onClick != nullptr)
            button->onClick();

        connect();
        return true;
    }

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        return keyPressed (key);

    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('b') || key == juce::KeyPress ('B'))
    {
        askForBackupMenu (*entry);
        return true;
    }

    return false;
}

void SessionControlComponent::mouseUp (const juce::MouseEvent& e)
{
    // The entry's own click has selected it by now. The menu opens a moment after the click is
    // over: an open menu takes any press that reaches the window for a click outside it, and
    // closes; under a window manager, a quick click's events can still be arriving.
    if (e.mods.isPopupMenu() && e.eventComponent != this && e.eventComponent->getParentComponent() == &sessionListContent)
        juce::Timer::callAfterDelay (150, [safeThis = SafePointer<SessionControlComponent> (this), entry = SafePointer<juce::Component> (e.eventComponent)] {
            if (safeThis != nullptr && entry != nullptr)
                safeThis->askForBackupMenu (*entry);
        });
}

void SessionControlComponent::askForBackupMenu (juce::Component& entry)
{
    for (const auto& [id, session] : sessions)
    {
        if (session.button == &entry)
        {
            selectSession (id);

            if (onBackupMenu != nullptr)
                onBackupMenu (session, entry);

            return;
        }
    }
}

bool SessionControlComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        moveSelection (key == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        connect();
        return true;
    }

    if (key == juce::KeyPress::escapeKey && connectionStatus.isVisible())
    {
        connectionStatus.cancel();
        return true;
    }

    return false;
}

void SessionControlComponent::moveSelection (int delta)
{
    const auto entries = listEntries();
    int current = -1;

    for (int i = 0; i < entries.size(); ++i)
        if (entries.getUnchecked (i)->getToggleState())
            current = i;

    const auto next = juce::jlimit (0, entries.size() - 1, current < 0 ? 0 : current + delta);
    auto* target = entries.getUnchecked (next);

    // The same as a click on the entry.
    if (target->onClick != nullptr)
        target->onClick();

    scrollToShow (*target);

    if (listHasFocus())
        YubTextButton::keyboardMovedFocus();
}
