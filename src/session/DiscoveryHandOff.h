#pragma once

#include "DiscoveryListener.h"
#include "SessionRegistry.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Carries what the discovery thread hears to the message thread. Records gather in a mailbox that
// keeps the latest record of each id, in the order the ids were first heard, and one call posted
// to the message thread takes in everything that has gathered by the time it runs. However fast
// announcements arrive, the message queue holds at most one such call and the mailbox at most
// `capacity` ids; records of further ids are dropped until the message thread has taken the
// mailbox in, but for the sessions that must always be listed (keepListed), which have a small
// reserve of their own. Nothing reaches the receivers once the hand-off is gone.
class DiscoveryHandOff final
{
public:
    explicit DiscoveryHandOff (size_t capacity);
    ~DiscoveryHandOff();

    // Called on the message thread.
    std::function<void (std::vector<QuorelSession>)> onSessionsHeard;
    std::function<void (bool listening)> onListeningChanged;

    // Called on the discovery thread.
    void sessionHeard (const QuorelSession& session);
    void listeningChanged (bool listening);

    // Hands everything that the listener reports to this hand-off.
    void connect (DiscoveryListener& listener);

    // Called on the message thread: the sessions taken in however full the mailbox is, by id or
    // by the address they are announced from.
    void keepListed (const juce::StringArray& ids, const juce::StringArray& addresses);

    DiscoveryHandOff (const DiscoveryHandOff&) = delete;
    DiscoveryHandOff& operator= (const DiscoveryHandOff&) = delete;

private:
    void takeInMailbox();

    const size_t capacity;

    std::mutex lock;
    std::vector<QuorelSession> mailbox;
    std::unordered_map<juce::String, size_t> mailboxIndex;
    bool callPosted = false;
    juce::StringArray keptIds, keptAddresses;

    // Posted calls check this before they touch the hand-off.
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
