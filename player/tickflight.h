#pragma once

#include "framepreparer.h"

#include <QImage>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <optional>

// The ticks of a play that have asked for their frame and not been shown yet, in tick
// order. From a local disk a tick's frame is there before the next tick; from a file server
// whose answers take longer than a tick, a tick falls due while earlier ones still wait. It
// asks for its own frame at its own time all the same, so that the play keeps 25 frames a
// second; and the frames go on show in tick order as their answers come, never one before
// an earlier one, so that a slow answer holds back every frame after it.
class TickFlight
{
public:
    // A tick whose frame is on its way or has come.
    struct Tick
    {
        quint64 load;   // the number its answer comes back with
        qint32 frame;
        std::optional<PreparedFrame> answer;
        bool servedAhead = false;
    };

    // Ticks asked for at once, at most: enough for a server eight ticks' time away. While
    // a server does not answer at all, further ticks are not piled up.
    static constexpr int MostInFlight = 8;

    bool full() const { return int(m_ticks.size()) >= MostInFlight; }
    bool empty() const { return m_ticks.empty(); }
    // The frame the last tick asked for, if any waits.
    std::optional<qint32> lastAsked() const;

    // A tick has asked for `frame` under the number `load`.
    void asked(quint64 load, qint32 frame);
    // The answer for `load`; handed back when no tick waits for it (a pause or a step has
    // dropped it).
    std::optional<PreparedFrame> answered(quint64 load, PreparedFrame frame, bool servedAhead);
    // The first tick, once its answer has come; it leaves the flight.
    std::optional<Tick> nextToShow();

    // Drops every tick, giving the pictures of those answered to `giveBack`.
    void drop(const std::function<void(QImage)> &giveBack);

private:
    std::deque<Tick> m_ticks; // in tick order
};
