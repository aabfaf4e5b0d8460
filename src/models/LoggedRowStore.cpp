/*
 * Holds logged rows in blocks, with row r in block r >> BLOCK_BITS at slot r & (BLOCK_ROWS - 1).
 * The first block doubles from 64 rows by copying until it holds BLOCK_ROWS; every later block is
 * allocated at that size and never moves. A timestamp that does not pack is kept in m_oddTimes and
 * referred to by a negative time.
 */
#include "models/LoggedRowStore.h"

#include <algorithm>

namespace models {

void LoggedRowStore::append(const AllSmuData& sample)
{
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique_for_overwrite<LoggedRow[]>(FIRST_ROWS));
        m_firstCapacity = FIRST_ROWS;
    } else if (m_size == m_firstCapacity && m_firstCapacity < BLOCK_ROWS) {
        auto grown = std::make_unique_for_overwrite<LoggedRow[]>(2 * m_firstCapacity);
        std::copy_n(m_blocks.front().get(), m_size, grown.get());
        m_blocks.front() = std::move(grown);
        m_firstCapacity *= 2;
    } else if ((m_size >> BLOCK_BITS) == static_cast<qsizetype>(m_blocks.size())) {
        m_blocks.push_back(std::make_unique_for_overwrite<LoggedRow[]>(BLOCK_ROWS));
    }
    LoggedRow& row = slot(m_size);
    row.time = LoggedTime::pack(sample.timestamp);
    if (row.time < 0) {
        m_oddTimes.append(sample.timestamp);
        // The first odd text is stored as -1, which timeText reads back at index -(-1) - 1 = 0.
        row.time = -m_oddTimes.size();
    }
    row.values = LoggedRow::readingsOf(sample);
    ++m_size;
}

void LoggedRowStore::removeRuns(const std::vector<RowRun>& runs)
{
    if (runs.empty()) {
        return;
    }
    // Kept rows move down over the removed ones. Example: runs {2, 3} and {8, 1} in 10 rows move
    // rows 5 to 7 into 2 to 4 and row 9 into 5, leaving 7 rows. The odd texts of removed rows stay
    // in m_oddTimes until clear.
    qsizetype write = runs.front().first;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const qsizetype keptFrom = runs[i].first + runs[i].count;
        const qsizetype keptTo = i + 1 < runs.size() ? runs[i + 1].first : m_size;
        for (qsizetype read = keptFrom; read < keptTo; ++read) {
            slot(write++) = at(read);
        }
    }
    m_size = write;
    releaseUnusedBlocks();
}

void LoggedRowStore::clear()
{
    m_blocks.clear();
    // clear() alone keeps the vector's own storage; this frees it too.
    m_blocks.shrink_to_fit();
    m_firstCapacity = 0;
    m_size = 0;
    m_oddTimes.clear();
}

QString LoggedRowStore::timeText(qsizetype row) const
{
    const qint64 time = at(row).time;
    if (time < 0) {
        // An index outside the list gives an empty text.
        return m_oddTimes.value(-time - 1);
    }
    return LoggedTime::unpack(time);
}

qsizetype LoggedRowStore::bytesUsed() const
{
    // Counts what the blocks can hold, not the rows in use.
    const qsizetype rows = m_blocks.empty() ? 0 : m_firstCapacity + (m_blocks.size() - 1) * BLOCK_ROWS;
    return static_cast<qsizetype>(m_blocks.capacity() * sizeof(m_blocks.front())) +
           rows * static_cast<qsizetype>(sizeof(LoggedRow));
}

void LoggedRowStore::releaseUnusedBlocks()
{
    // The first block stays, whatever its size, unless the store is empty.
    const qsizetype needed = (m_size + BLOCK_ROWS - 1) >> BLOCK_BITS;
    while (static_cast<qsizetype>(m_blocks.size()) > needed) {
        m_blocks.pop_back();
    }
    if (m_blocks.empty()) {
        m_firstCapacity = 0;
    }
}

}  // namespace models
