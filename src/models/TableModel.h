#pragma once

#include "models/LoggedRowStore.h"
#include "models/data_models/AllSmuData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace models {

// The data logger's table: one row per logged sample, the timestamp and six readings. A
// reading of zero (what a channel that was not measured carries) reads "-" and is muted;
// numbers read as the data files write them. Rows are appended with row-insertion
// notifications and removed in runs, one notification per run, highest run first (see
// removeRowSet).
// GUI thread only (it is a view's model).
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int COLUMNS = 7;
    // Beyond this many runs a removal is announced as one reset. Every removal notification
    // makes Qt walk all the slots of the model's persistent-index table, which keeps the size
    // of the largest selection it ever held, so thousands of runs would cost their square.
    static constexpr qsizetype MOST_ANNOUNCED_RUNS = 1000;

    explicit TableModel(const QStringList& headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    void appendSample(const AllSmuData& sample);
    // Removes the given rows (any order, repeats and numbers outside the table ignored) and
    // returns how many went. Runs of consecutive rows are announced one by one, highest first,
    // up to MOST_ANNOUNCED_RUNS of them; more as one reset.
    qsizetype removeRowSet(QList<int> rows);
    void clearRows();

    // The text of a cell as shown and as written to files: "-" for a zero reading or a
    // missing time.
    QString cellText(int row, int column) const;
    QStringList rowTexts(int row) const;
    QStringList headers() const { return m_headers; }

    // The foreground of muted cells (a QColor or QBrush); the model itself knows no palette.
    void setMutedForeground(const QVariant& foreground);
    const LoggedRowStore& store() const { return m_store; }

private:
    // Row number in the store of a row number the views see; the two differ only while the
    // runs of a removal are being announced one by one.
    qsizetype storedRow(int row) const;
    bool isMuted(qsizetype stored, int column) const;
    QString storedCellText(qsizetype stored, int column) const;

    QStringList m_headers;
    LoggedRowStore m_store;
    QVariant m_mutedForeground;

    // Runs announced as removed but still in the store, highest first, each with the sum of
    // its own and the higher runs' counts.
    struct HiddenRun {
        qsizetype key;  // first + summed count: falls as the runs go lower
        qsizetype summed;
    };
    std::vector<HiddenRun> m_hidden;
    qsizetype m_hiddenRows = 0;
};

}  // namespace models
