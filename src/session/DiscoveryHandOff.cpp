/*
 * Carries sessions heard by a DiscoveryListener over to the message thread in batches.
 * sessionHeard fills a mailbox under the lock and posts at most one async call at a time.
 * takeInMailbox then empties the mailbox and hands the batch to onSessionsHeard. The weak_ptr to
 * alive makes a posted call do nothing once that pointer is gone.
 */
#include "DiscoveryHandOff.h"

#include <juce_events/juce_events.h>

DiscoveryHandOff::DiscoveryHandOff (size_t capacityToUse)
    : capacity (capacityToUse)
{
}

DiscoveryHandOff::~DiscoveryHandOff() = default;

void DiscoveryHandOff::sessionHeard (const QuorelSession& session)
{
    const std::lock_guard<std::mutex> guard (lock);

    // A session heard again replaces its earlier entry. A new session enters below capacity,
    // always when its id is kept, and up to keptReserve beyond capacity when its address is kept.
    if (const auto known = mailboxIndex.find (session.id); known != mailboxIndex.end())
    {
        mailbox[known->second] = session;
    }
    else if (mailbox.size() < capacity || keptIds.contains (session.id)
             || (mailbox.size() < capacity + SessionRegistry::keptReserve && keptAddresses.contains (session.ipAddress)))
    {
        mailboxIndex.emplace (session.id, mailbox.size());
        mailbox.push_back (session);
    }

    if (std::exchange (callPosted, true))
        return;

    juce::MessageManager::callAsync ([this, weakAlive = std::weak_ptr<bool> (alive)] {
        if (weakAlive.lock() != nullptr)
            takeInMailbox();
    });
}

void DiscoveryHandOff::takeInMailbox()
{
    std::vector<QuorelSession> heard;

    {
        const std::lock_guard<std::mutex> guard (lock);
        heard.swap (mailbox);
        mailboxIndex.clear();
        callPosted = false;
    }

    // Called outside the lock, so the callback may call keepListed without blocking on the mutex
    // it would otherwise still hold.
    if (onSessionsHeard != nullptr)
        onSessionsHeard (std::move (heard));
}

void DiscoveryHandOff::keepListed (const juce::StringArray& ids, const juce::StringArray& addresses)
{
    const std::lock_guard<std::mutex> guard (lock);
    keptIds = ids;
    keptAddresses = addresses;
}

void DiscoveryHandOff::listeningChanged (bool listening)
{
    juce::MessageManager::callAsync ([this, weakAlive = std::weak_ptr<bool> (alive), listening] {
        if (weakAlive.lock() != nullptr && onListeningChanged != nullptr)
            onListeningChanged (listening);
    });
}

void DiscoveryHandOff::connect (DiscoveryListener& listener)
{
    listener.onSessionHeard = [this] (const QuorelSession& session) { sessionHeard (session); };
    listener.onListeningChanged = [this] (bool listening) { listeningChanged (listening); };
}
