#pragma once

#include <cstdint>
#include <optional>

// Which load each report of the engine belongs to. The engine (WebKit) reports a load's start,
// commit, failure and end without saying which load it means, and a load that was stopped or
// replaced may still report after the next one was asked for: that late end was once taken for
// the end of the next load, and an empty document was shown as a page.
//
// So the engine is given one load at a time. A load asked for while another is under way waits:
// the one under way is stopped, and the waiting one is given to the engine once the engine has
// said that the first ended (or after a short wait, should it never say so). Every report then
// belongs to the load under way: the owner's, by the number the owner gave it, or one that the
// page started by itself, numbered here -1, -2, ... A load that a page continues by itself (a
// script that goes elsewhere as the page arrives) keeps its number.
class LoadTracker final
{
public:
    using Number = std::int64_t;

    // The owner asks for its load. True when the engine may be given it now; false when another
    // load is under way: the caller stops the engine, and the load waits (see finished()).
    bool ownerAsks (Number number);

    // The owner stopped its load: a load that waits is not given to the engine any more.
    void ownerStopped();

    // The engine's reports; each gives the number of the load it belongs to.
    Number started();
    Number committed();

    struct Failure
    {
        Number number;
        bool report; // false for a load that was stopped or replaced: nobody is told
    };

    Failure failed (bool cancelled);

    struct End
    {
        std::optional<Number> finished; // the load that finished with a document, if any
        std::optional<Number> loadNow; // the waiting load to give to the engine now
    };

    End finished();

    // The engine said nothing of the end of the stopped load for too long: the waiting load goes.
    std::optional<Number> waitedTooLong();

    // The process that ran the page ended: the load under way ends with it.
    std::optional<Number> engineLost();

    std::optional<Number> current() const noexcept { return underWay; }
    bool isWaiting() const noexcept { return waiting.has_value(); }

private:
    Number underWayOrPageLoad();

    std::optional<Number> underWay, waiting;
    bool underWayFailed = false;
    Number nextPageLoad = -1;
};
