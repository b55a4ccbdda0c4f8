#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One message between the client and its web child: a kind and a few text fields, all UTF-8.
// On the pipe a message is a frame: its length (4 bytes, little-endian) and then, for the kind and
// each field, the text's length (4 bytes) and its bytes. Nothing else crosses the pipe, so both
// sides read it with the same bounds (MessageReader).
//
// A message that concerns a load names the load's number first. The client numbers its own loads
// 1, 2, 3...; the child numbers the loads a page starts by itself -1, -2, -3...: every report of
// a load says which load it is about, and each side acts only on the loads it waits for.
struct WebViewMessage final
{
    std::string kind;
    std::vector<std::string> fields;

    static constexpr std::uint32_t maxFrameBytes = 4u * 1024u * 1024u;
    static constexpr std::uint32_t maxFields = 64;

    // The frame of this message; empty when it would break the bounds or is not UTF-8 without a
    // 0 byte (nothing of it may be sent then).
    std::string encode() const;

    // The text with whatever is not UTF-8 (and 0 bytes) replaced, so that it can always be sent:
    // texts that come from the engine or a page are not trusted to be well-formed.
    static std::string sendable (const std::string& text);

    // A field, or empty text where the message has fewer.
    const std::string& field (size_t index) const;

    // A field read as a whole decimal number, or nothing where it is not one.
    std::optional<std::int64_t> number (size_t index) const;
    std::optional<double> decimal (size_t index) const;
};

// The kinds of message, as they go on the pipe.
namespace WebViewKind
{
// From the client to the child.
inline constexpr const char* init = "init"; // native integration (0/1), user script, scale, data folder, cache folder
inline constexpr const char* load = "load"; // load number, URL
inline constexpr const char* reload = "reload"; // load number
inline constexpr const char* stop = "stop";
inline constexpr const char* evaluate = "evaluate"; // request number, script
inline constexpr const char* viewSize = "viewSize"; // width, height (the client's logical pixels)
inline constexpr const char* shown = "shown"; // 0 or 1: whether the page is in front
inline constexpr const char* zoom = "zoom"; // factor, 1 where the change is shown
inline constexpr const char* keysBeforeThePage = "keysBeforeThePage"; // key value, modifiers, key value, modifiers...
inline constexpr const char* whenAPageAsks = "whenAPageAsks"; // leave, stay or ask
inline constexpr const char* askToClose = "askToClose";
inline constexpr const char* watchActivity = "watchActivity"; // tell (pageActivity) of the page's next request to its server, and of its next answer
inline constexpr const char* tabLeavesThePage = "tabLeavesThePage"; // 0 or 1: whether the window has stops of its own beside the page
inline constexpr const char* showMode = "showMode"; // 0 or 1: in show mode, no context menu and nothing handed to the desktop's browser
inline constexpr const char* quit = "quit";

// From the child to the client.
inline constexpr const char* window = "window"; // the X window that holds the view
inline constexpr const char* loadStarted = "loadStarted"; // load number, URL
inline constexpr const char* loadCommitted = "loadCommitted"; // load number, URL
inline constexpr const char* loadFinished = "loadFinished"; // load number, URL, HTTP status (0 where none)
inline constexpr const char* loadFailed = "loadFailed"; // load number, why (error, download or elsewhere), text
inline constexpr const char* pageKeptItself = "pageKeptItself"; // load number
inline constexpr const char* loadProgress = "loadProgress"; // load number, percent
inline constexpr const char* loginAsked = "loginAsked"; // load number (0 where none is under way), server
inline constexpr const char* loginEnded = "loginEnded"; // load number, 1 where the login was given, 0 where cancelled
inline constexpr const char* pageActivity = "pageActivity"; // "tried": the page made a request to its server; "reached": its server answered one
inline constexpr const char* pageMessage = "pageMessage"; // what the page sent (JSON)
inline constexpr const char* pageMessageDropped = "pageMessageDropped"; // why
inline constexpr const char* evaluated = "evaluated"; // request number, ok or error, the value's JSON or the error
inline constexpr const char* pageProcessEnded = "pageProcessEnded"; // why
inline constexpr const char* key = "key"; // key value, modifiers, character
inline constexpr const char* zoomGesture = "zoomGesture"; // steps
inline constexpr const char* fullScreen = "fullScreen"; // 0 or 1
inline constexpr const char* downloadFinished = "downloadFinished"; // file, error (empty when saved)
inline constexpr const char* handedOver = "handedOver"; // URL, what (window or page), whether handed (1) or refused (0), why
inline constexpr const char* pageAsksBeforeClosing = "pageAsksBeforeClosing";
inline constexpr const char* pageAgreedToClose = "pageAgreedToClose";
inline constexpr const char* log = "log"; // level (info, warning), text
} // namespace WebViewKind
