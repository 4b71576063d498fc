/*
 * Pairs answers with ticks by load number and lets ticks out from the front only. An answer is
 * stored in its tick wherever that stands: with loads 7 and 8 asked and 8 answered first, nothing
 * leaves until 7 is answered, and then both can.
 */
#include "tickflight.h"

#include <algorithm>
#include <utility>

std::optional<qint32> TickFlight::lastAsked() const
{
    if (m_ticks.empty())
        return std::nullopt;
    return m_ticks.back().frame;
}

void TickFlight::asked(quint64 load, qint32 frame)
{
    m_ticks.push_back({load, frame, std::nullopt, false});
}

std::optional<PreparedFrame> TickFlight::answered(quint64 load, PreparedFrame frame, bool servedAhead)
{
    const auto tick = std::find_if(m_ticks.begin(), m_ticks.end(), [load](const Tick &t) { return t.load == load; });
    // A second answer for one load is handed back too, leaving the first in place.
    if (tick == m_ticks.end() || tick->answer)
        return frame;
    tick->answer = std::move(frame);
    tick->servedAhead = servedAhead;
    return std::nullopt;
}

std::optional<TickFlight::Tick> TickFlight::nextToShow()
{
    if (m_ticks.empty() || !m_ticks.front().answer)
        return std::nullopt;
    Tick tick = std::move(m_ticks.front());
    m_ticks.pop_front();
    return tick;
}

void TickFlight::drop(const std::function<void(QImage)> &giveBack)
{
    for (Tick &tick : m_ticks) {
        if (tick.answer)
            giveBack(std::move(tick.answer->picture));
    }
    m_ticks.clear();
}
