#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class YubTextButton;

// One Quorel Director session as heard on the network. A plain value that is copied wherever it
// travels; sessions are told apart by id alone.
struct QuorelSession
{
    juce::String id;
    juce::String name;
    juce::String version;
    juce::String ipAddress;
    juce::int64 lastSeen = 0; // juce::Time::getMillisecondCounter(), widened without sign
    YubTextButton* button = nullptr; // set only in the registry's copy; the selector panel owns it
    juce::String extra;
};

// An announcement is exactly this many bytes of fixed-width UTF-8 text.
constexpr int announcementSize = 170;

// Decodes one announcement block of announcementSize bytes received from senderAddress. Gives
// nothing when the block does not begin with quorelSessionCheck. Character positions follow the
// framework's UTF-8 stepping (a character's length is judged from its first byte) and a 0 byte
// ends the text; characters that are not well-formed UTF-8 come out as U+FFFD, so every text of
// the record is valid whatever arrived.
std::optional<QuorelSession> decodeAnnouncement (const void* block,
                                                 const juce::String& senderAddress,
                                                 juce::uint32 receivedAt);
