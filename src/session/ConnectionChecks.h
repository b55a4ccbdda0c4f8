#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <set>

// The two tests that stand between "Connect" and a page load. Both are deliberately lenient in
// the same ways as the servers and clients already in the field; see the tests for what they let
// through.

// Whether a server announcing this version text can be connected: at least three dot-separated
// parts (empty ones count), and a major number of 2 or more, or 1 with a minor number of 2 or
// more. Each number is read from the start of its part like the C library's atoi.
bool isAcceptedServerVersion (const juce::String& version);

// Whether typed text passes as an IPv4 address: four parts separated by ".", the last one ending
// the text, each 1 to 3 bytes long and starting with a decimal number from 0 to 255 (leading
// white space and a sign are allowed; what follows the number is not looked at).
bool isValidIPv4Address (const juce::String& entered);

// Whether a datagram's sender (an IPv4 address, host byte order) is one that a connection can go
// to: not 0.0.0.0 (nor its network), no multicast or reserved address, not 255.255.255.255, and
// none of the local networks' broadcast addresses. Announcements from anything else were forged.
bool isConnectableSender (std::uint32_t address, const std::set<std::uint32_t>& broadcastAddresses);
