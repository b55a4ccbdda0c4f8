/*
 * Builds a SessionControlComponent alone, with no owner passed, sized 800 by 600 and drawn with
 * the application's look-and-feel. Its clock reads the now field, so a test moves time by setting
 * that field. Helpers build session records, post them the way the listener would, and read the
 * buttons back in their order.
 */
#pragma once

#include "MessageThread.h"
#include "session/SessionControlComponent.h"
#include "style/IosLookAndFeel.h"

// A selector panel on its own, in the application's look-and-feel, whose clock the test sets.
struct PanelUnderTest
{
    PanelUnderTest()
    {
        panel.setLookAndFeel (&lookAndFeel);
        // The panel asks this lambda for the time, so every age it works out is measured from the
        // now field.
        panel.clock = [this] { return now; };
        panel.setSize (800, 600);
    }

    ~PanelUnderTest()
    {
        // Detached before the members go, so the panel never refers to a look-and-feel that has
        // been destroyed.
        panel.setLookAndFeel (nullptr);
    }

    static QuorelSession record (const juce::String& id, juce::uint32 heardAt, const juce::String& name = "Main Stage",
                                 const juce::String& ipAddress = "192.168.1.20", const juce::String& version = "1.4.0")
    {
        QuorelSession session;
        session.id = id;
        session.name = name;
        session.version = version;
        session.ipAddress = ipAddress;
        // The heard time is widened to the 64-bit lastSeen field.
        session.lastSeen = (juce::int64) heardAt;
        return session;
    }

    // A session heard now, as the listener would post it.
    void hear (const juce::String& id, const juce::String& name = "Main Stage", const juce::String& ipAddress = "192.168.1.20")
    {
        panel.updateSession (id, record (id, now, name, ipAddress));
    }

    // at throws when no session with that id is listed, so a test fails loudly on an id that is
    // missing.
    juce::Button* button (const juce::String& id) { return panel.sessions.at (id).button; }

    juce::StringArray buttonTexts()
    {
        juce::StringArray texts;

        // Reads sessionButtons in their stored order, so the returned texts also show the order of
        // the buttons.
        for (auto* c : panel.sessionButtons)
            texts.add (static_cast<juce::Button*> (c)->getButtonText());

        return texts;
    }

    IosLookAndFeel lookAndFeel;
    SessionControlComponent panel { nullptr };
    juce::uint32 now = 100000;
};
