/*
 * Presents a LoggedRowStore as a seven-column Qt table. data(), cellText() and the foreground all
 * map view rows to store rows through storedRow, and decide "-" and muting through isMuted.
 * removeRowSet announces removal runs one at a time while the store still holds every row;
 * m_hidden and m_hiddenRows let reads made during those notifications skip the rows already
 * announced, until the store is compacted once.
 */
#include "models/TableModel.h"

#include "util/NumberText.h"

#include <algorithm>

namespace models {

namespace {

const QString dash = QStringLiteral("-");

}  // namespace

TableModel::TableModel(const QStringList& headers, QObject* parent) : QAbstractTableModel(parent), m_headers(headers)
{
    // Pads the headers with empty strings, or truncates them, to exactly COLUMNS.
    m_headers.resize(COLUMNS);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    // While runs are being announced, the hidden rows are subtracted so the views see the
    // shrinking count.
    return parent.isValid() ? 0 : static_cast<int>(m_store.size() - m_hiddenRows);
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMNS;
}

qsizetype TableModel::storedRow(int row) const
{
    if (m_hidden.empty()) {
        return row;
    }
    // A run whose first visible row is at or before `row` lies wholly before it. The keys
    // fall from the highest run to the lowest, and a run's visible first row is its key
    // less all hidden rows.
    const qsizetype limit = row + m_hiddenRows;
    // For example, removing stored rows 2, 3 and 6 of 10 leaves m_hidden as {7,1} and {5,3}, with
    // m_hiddenRows 3. Visible row 2 gives limit 5, firstBefore is the second run, above is 1, and
    // the result is 2 + 2 = 4. Visible row 4 gives limit 7, firstBefore is the first run, and the
    // result is 4 + 3 = 7.
    const auto firstBefore = std::partition_point(m_hidden.begin(), m_hidden.end(),
                                                  [limit](const HiddenRun& run) { return run.key > limit; });
    if (firstBefore == m_hidden.end()) {
        return row;
    }
    const qsizetype above = firstBefore == m_hidden.begin() ? 0 : std::prev(firstBefore)->summed;
    return row + (m_hiddenRows - above);
}

bool TableModel::isMuted(qsizetype stored, int column) const
{
    const LoggedRow& row = m_store.at(stored);
    // Column 0 is muted when the time is 0; every other column is muted when its reading is 0.0.
    return column == 0 ? row.time == 0 : row.values[column - 1] == 0.0;
}

QString TableModel::storedCellText(qsizetype stored, int column) const
{
    if (isMuted(stored, column)) {
        return dash;
    }
    if (column == 0) {
        return m_store.timeText(stored);
    }
    return util::numberText(m_store.at(stored).values[column - 1]);
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMNS) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return storedCellText(storedRow(index.row()), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ForegroundRole:
        // An unset m_mutedForeground, or an unmuted cell, returns an invalid QVariant, so the view
        // uses its own colour.
        return isMuted(storedRow(index.row()), index.column()) ? m_mutedForeground : QVariant();
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_headers.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only horizontal headers inside the table, in the edit or display role, can be changed.
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMNS ||
        (role != Qt::EditRole && role != Qt::DisplayRole)) {
        return false;
    }
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TableModel::appendSample(const AllSmuData& sample)
{
    // Outside a removal, rowCount equals the store's size, so the new row goes at its end.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_store.append(sample);
    endInsertRows();
}

qsizetype TableModel::removeRowSet(QList<int> rows)
{
    const int count = rowCount();
    std::sort(rows.begin(), rows.end());
    // Sorting and removing repeats let consecutive numbers join into runs; for example,
    // {6,2,3,3,12} with 10 rows gives runs {2,2} and {6,1}, and 12 is skipped.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<RowRun> runs;
    for (const int row : rows) {
        if (row < 0 || row >= count) {
            continue;
        }
        if (!runs.empty() && runs.back().first + runs.back().count == row) {
            ++runs.back().count;
        } else {
            runs.push_back({row, 1});
        }
    }
    if (static_cast<qsizetype>(runs.size()) > MOST_ANNOUNCED_RUNS) {
        const qsizetype before = m_store.size();
        beginResetModel();
        m_store.removeRuns(runs);
        endResetModel();
        // For the reset, the count removed is the difference in the store's size.
        return before - m_store.size();
    }
    // Each run is announced on its own, highest first, so rows below it keep their numbers;
    // the store is compacted once at the end instead of once per run.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows(QModelIndex(), static_cast<int>(run->first), static_cast<int>(run->first + run->count - 1));
        // The hidden count is raised between the begin and end of each announcement, so views
        // refreshing on endRemoveRows see this run gone.
        m_hiddenRows += run->count;
        m_hidden.push_back({run->first + m_hiddenRows, m_hiddenRows});
        endRemoveRows();
    }
    m_store.removeRuns(runs);
    // Once the store is compacted, the mapping is cleared and m_hiddenRows is reset in the same
    // call, so rowCount equals the store size again with no notification in between.
    m_hidden.clear();
    const qsizetype removed = m_hiddenRows;
    m_hiddenRows = 0;
    return removed;
}

void TableModel::clearRows()
{
    beginResetModel();
    m_store.clear();
    endResetModel();
}

QString TableModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= COLUMNS) {
        // Out-of-range cells give an empty string, not "-".
        return {};
    }
    return storedCellText(storedRow(row), column);
}

QStringList TableModel::rowTexts(int row) const
{
    QStringList texts;
    texts.reserve(COLUMNS);
    for (int column = 0; column < COLUMNS; ++column) {
        texts.append(cellText(row, column));
    }
    return texts;
}

void TableModel::setMutedForeground(const QVariant& foreground)
{
    m_mutedForeground = foreground;
    // An empty table emits nothing. Otherwise only the foreground role of every cell is refreshed.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMNS - 1), {Qt::ForegroundRole});
    }
}

}  // namespace models
