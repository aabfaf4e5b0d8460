/*
 * Uses a fixed vector as a circle: m_start is the slot of the oldest value and m_size the count,
 * so index i lives at (m_start + i) % capacity.
 */
#include "presenters/PlotSampleRing.h"

#include <algorithm>

// A capacity below 1 becomes 1, so physical() never takes a modulus by zero.
PlotSampleRing::PlotSampleRing(qsizetype capacity)
    : m_values(static_cast<std::size_t>(std::max<qsizetype>(1, capacity)))
{
}

void PlotSampleRing::append(double value)
{
    if (m_size < capacity()) {
        m_values[physical(m_size)] = value;
        ++m_size;
        return;
    }
    // When full, the oldest slot is overwritten and the start moves on: with capacity 3 holding 1,
    // 2, 3, appending 4 gives 2, 3, 4.
    m_values[static_cast<std::size_t>(m_start)] = value;
    m_start = (m_start + 1) % capacity();
}

void PlotSampleRing::setCapacity(qsizetype newCapacity)
{
    newCapacity = std::max<qsizetype>(1, newCapacity);
    const qsizetype kept = std::min(m_size, newCapacity);
    std::vector<double> values(static_cast<std::size_t>(newCapacity));
    for (qsizetype i = 0; i < kept; ++i) {
        values[static_cast<std::size_t>(i)] = at(m_size - kept + i);
    }
    m_values = std::move(values);
    m_start = 0;
    m_size = kept;
}

void PlotSampleRing::clear()
{
    // Only the counters reset; later appends overwrite the old values.
    m_start = 0;
    m_size = 0;
}

QList<double> PlotSampleRing::values() const
{
    QList<double> list;
    list.reserve(m_size);
    forEach([&list](double value) { list.append(value); });
    return list;
}
