#pragma once

#include <QList>

#include <algorithm>
#include <cstddef>
#include <vector>

// A bounded first-in-first-out store of one plotted quantity: adding to a full ring drops the
// oldest value, in constant time and without moving the others. Index 0 is the oldest value.
// GUI thread only.
class PlotSampleRing {
public:
    explicit PlotSampleRing(qsizetype capacity);

    qsizetype size() const { return m_size; }
    qsizetype capacity() const { return static_cast<qsizetype>(m_values.size()); }
    bool isEmpty() const { return m_size == 0; }

    void append(double value);
    double at(qsizetype index) const { return m_values[physical(index)]; }
    // Keeps the newest values that fit; raising the capacity brings nothing back.
    void setCapacity(qsizetype capacity);
    void clear();
    QList<double> values() const;

    // Calls f(value) for every value, oldest first, without copying the ring.
    template <typename F> void forEach(F&& f) const
    {
        const qsizetype firstRun = std::min(m_size, capacity() - m_start);
        for (qsizetype i = 0; i < firstRun; ++i) {
            f(m_values[static_cast<std::size_t>(m_start + i)]);
        }
        for (qsizetype i = 0; i < m_size - firstRun; ++i) {
            f(m_values[static_cast<std::size_t>(i)]);
        }
    }

private:
    std::size_t physical(qsizetype index) const { return static_cast<std::size_t>((m_start + index) % capacity()); }

    std::vector<double> m_values;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
};
