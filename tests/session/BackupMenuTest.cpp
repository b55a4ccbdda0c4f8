#include "session/BackupMenu.h"
#include "PanelUnderTest.h"

#include <gtest/gtest.h>

namespace
{
struct Item
{
    juce::String text;
    bool enabled, ticked;
    int id;
};

// The items of a menu and of its submenus, in order, without headers and separators.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr)
            items.push_back ({ item.text, item.isEnabled, item.isTicked, item.itemID });
    }

    return items;
}

const Item* find (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return &item;

    return nullptr;
}

// The menu offers every other session heard, greys those that cannot stand in with the reason,
// ticks the backup named, and makes each choice.
TEST (BackupMenu, NamesAndRefusesBackups)
{
    OnMessageThread<PanelUnderTest> fixture;
    juce::TemporaryFile file (".json");
    BackupPairs pairs (file.getFile());

    fixture ([&] (PanelUnderTest& p) {
        p.hear ("main", "Main Stage", "127.0.0.2");
        p.hear ("stage-b", "Stage B", "127.0.0.3");
        p.hear ("other", "Other", "127.0.0.2");
        const auto main = p.panel.sessions.at ("main");

        auto items = itemsOf (BackupMenu (pairs, p.panel.sessions, main).build());
        ASSERT_EQ (items.size(), 3u + 1u + std::size (BackupMenu::delaysInSeconds));
        EXPECT_EQ (items[0].text, "No backup");
        EXPECT_TRUE (items[0].ticked);
        EXPECT_EQ (items[1].text, juce::String::fromUTF8 ("Other (127.0.0.2) \xe2\x80\x94 announced from the same address as Main Stage"));
        EXPECT_FALSE (items[1].enabled);
        EXPECT_EQ (items[2].text, "Stage B (127.0.0.3)");
        EXPECT_TRUE (items[2].enabled);
        EXPECT_FALSE (find (items, "Switch to it by itself")->enabled) << "nothing to switch to yet";

        BackupMenu (pairs, p.panel.sessions, main).apply (items[2].id, pairs);
        ASSERT_TRUE (pairs.backupOf ("main").has_value());
        EXPECT_EQ (pairs.backupOf ("main")->backupId, "stage-b");

        items = itemsOf (BackupMenu (pairs, p.panel.sessions, main).build());
        EXPECT_TRUE (items[2].ticked);
        EXPECT_FALSE (items[0].ticked);
        EXPECT_TRUE (find (items, "3 s of loss")->ticked) << "the default delay";
        BackupMenu (pairs, p.panel.sessions, main).apply (find (items, "0 s of loss")->id, pairs);
        EXPECT_TRUE (pairs.backupOf ("main")->switchByItself);
        EXPECT_EQ (pairs.backupOf ("main")->delayMs, 0);

        items = itemsOf (BackupMenu (pairs, p.panel.sessions, main).build());
        EXPECT_TRUE (find (items, "Switch to it by itself")->ticked);
        BackupMenu (pairs, p.panel.sessions, main).apply (find (items, "Switch to it by itself")->id, pairs);
        EXPECT_FALSE (pairs.backupOf ("main")->switchByItself);

        // The backup, gone silent, is still named; "No backup" forgets it.
        p.now += 3000;
        p.panel.timerCallback();
        items = itemsOf (BackupMenu (pairs, p.panel.sessions, main).build());
        ASSERT_NE (find (items, "Stage B (not heard now)"), nullptr);
        EXPECT_TRUE (find (items, "Stage B (not heard now)")->ticked);
        BackupMenu (pairs, p.panel.sessions, main).apply (find (items, "No backup")->id, pairs);
        EXPECT_FALSE (pairs.backupOf ("main").has_value());
    });
}

// B or Shift+F10 on a session's entry ask for its menu; other keys do not.
TEST (BackupMenu, IsAskedForFromTheList)
{
    OnMessageThread<PanelUnderTest> fixture;

    fixture ([&] (PanelUnderTest& p) {
        p.hear ("main", "Main Stage", "127.0.0.2");
        p.hear ("stage-b", "Stage B", "127.0.0.3");
        p.panel.addToDesktop (0);
        p.panel.setVisible (true);
    });

    const auto asked = [&] (const char* id, const juce::KeyPress& key) {
        return fixture ([&] (PanelUnderTest& p) {
            juce::StringArray menus;
            p.panel.onBackupMenu = [&] (const QuorelSession& session, juce::Component& entry) {
                EXPECT_EQ (&entry, p.button (session.id));
                menus.add (session.id);
            };
            // The list is one stop of the keyboard, at the selected entry.
            p.panel.selectSession (id);
            p.button (id)->grabKeyboardFocus();
            p.panel.getPeer()->handleKeyPress (key);
            return menus.joinIntoString (",");
        });
    };

    EXPECT_EQ (asked ("main", juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)), "main");
    EXPECT_EQ (asked ("stage-b", juce::KeyPress ('b')), "stage-b");
    EXPECT_EQ (asked ("main", juce::KeyPress ('x')), "");

    fixture ([] (PanelUnderTest& p) { p.panel.removeFromDesktop(); });
}
} // namespace
