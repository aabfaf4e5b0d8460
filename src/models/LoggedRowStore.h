#pragma once

#include "models/LoggedRow.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace models {

// A run of consecutive row numbers.
struct RowRun {
    qsizetype first = 0;
    qsizetype count = 0;
};

// The rows of the logger table in blocks of a fixed size: appending never copies what is
// stored once the first block is full, and memory grows by one block at a time instead of
// doubling. The first block grows by doubling up to full size, so that a short table does
// not hold a whole block. Rows are added at the end only and removed in runs. Times of an
// unexpected shape are kept as text here. One thread at a time.
class LoggedRowStore {
public:
    static constexpr int BLOCK_BITS = 12;
    static constexpr qsizetype BLOCK_ROWS = qsizetype(1) << BLOCK_BITS;
    static constexpr qsizetype FIRST_ROWS = 64;

    qsizetype size() const { return m_size; }
    const LoggedRow& at(qsizetype row) const { return m_blocks[row >> BLOCK_BITS][row & (BLOCK_ROWS - 1)]; }

    void append(const AllSmuData& sample);
    // Removes the runs, which must be ascending and apart, in one pass over the rows after
    // the first of them.
    void removeRuns(const std::vector<RowRun>& runs);
    void clear();

    // The timestamp text of a row; empty when its sample carried none.
    QString timeText(qsizetype row) const;
    // Bytes held for the rows, the blocks' bookkeeping included.
    qsizetype bytesUsed() const;

private:
    LoggedRow& slot(qsizetype row) { return m_blocks[row >> BLOCK_BITS][row & (BLOCK_ROWS - 1)]; }
    void releaseUnusedBlocks();

    std::vector<std::unique_ptr<LoggedRow[]>> m_blocks;
    qsizetype m_firstCapacity = 0;  // rows the first block holds; every later one holds BLOCK_ROWS
    qsizetype m_size = 0;
    QStringList m_oddTimes;
};

}  // namespace models
