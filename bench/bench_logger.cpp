// The data logger at scale, with its view on screen (offscreen platform):
//
//  - append: rows logged through the presenter at a table of 10^3, 10^5 and 10^7 rows. The
//    fill is timed with the view repainting at display rate (every 16 ms); then 1000 more
//    rows are logged one by one with a repaint after each, as a slow loop gives them, and
//    the logging and the repaint are timed apart. Memory is the process's resident growth
//    over the fill, per row (the window itself excluded), and the row store's own bytes.
//  - copy: 10^5 selected rows (all seven columns) to the clipboard.
//  - delete: 10^5 of 10^6 rows, as one block and as every tenth row (10^5 runs); and 1000
//    scattered rows, the most runs announced one by one.
//
// The reference, in the same run: the stock Qt table a program of one's own would log into,
// a QStandardItemModel of seven items a row (the time stamp as text, the six readings as
// numbers) in a QTableView of the same size, filled, copied from and deleted from as a
// user of it would write it. Both are measured at 10^5 rows, where the stock table still
// fits this machine's memory comfortably: append and memory at 10^5 rows, copy of 10^5 of
// 2 x 10^5 rows, delete of 10^4 scattered rows of 10^5.
//
//   bench_logger [largest-size]     (default 10000000)
//
// The last line reads "logger append=X/Y us ratio=R memory=X/Y B ratio=R copy=X/Y ms
// ratio=R delete=X/Y ms ratio=R", ours over the stock table's.
#include "LoadAverage.h"
#include "models/TableModel.h"
#include "presenters/DataLoggerPresenter.h"
#include "views/data_logger/DataLoggerView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Answers every question with Yes, so that deletes go ahead without a dialog.
class YesDialogs : public FileDialogs {
public:
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
};

long long residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

models::AllSmuData sampleNumber(long long n)
{
    models::AllSmuData sample;
    sample.timestamp = QStringLiteral("24-05-17 14:03:22");
    sample.smu1 = {1.0 + 1e-6 * static_cast<double>(n % 1000), 2.5e-07};
    sample.smu2 = {n % 2 == 0 ? 0.0 : -0.75, 0.0031};
    sample.vs1 = 0.125;
    sample.vs2 = 3.3;
    return sample;
}

struct Logger {
    Logger() : view(nullptr, std::make_shared<YesDialogs>()), presenter(&view)
    {
        presenter.setClock([this] { return now; });
        presenter.setLogData(true);
        view.resize(1400, 700);
        view.show();
        QApplication::processEvents();
    }
    void log()
    {
        now += 1.0;
        presenter.logData(sampleNumber(static_cast<long long>(now)));
    }
    // Rows up to `count`, repainting whenever a display frame has passed.
    void fillTo(long long count)
    {
        QElapsedTimer frame;
        frame.start();
        while (presenter.table_model->rowCount() < count) {
            log();
            if (frame.elapsed() >= 16) {
                QApplication::processEvents();
                frame.restart();
            }
        }
        QApplication::processEvents();
    }

    double now = 0.0;
    DataLoggerView view;
    DataLoggerPresenter presenter;
};

struct AppendFigures {
    double backToBackUs = 0;
    double residentBytes = 0;
};

AppendFigures benchAppend(long long size)
{
    Logger logger;
    const long long before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    logger.fillTo(size);
    const double fillUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / static_cast<double>(size);
    const long long grown = residentBytes() - before;
    const double storeBytes = static_cast<double>(logger.presenter.table_model->store().bytesUsed());

    // As a slow loop gives them: each row on its own, the window repainted after it.
    constexpr int more = 1000;
    qint64 loggingNs = 0;
    qint64 repaintNs = 0;
    for (int i = 0; i < more; ++i) {
        timer.restart();
        logger.log();
        loggingNs += timer.nsecsElapsed();
        timer.restart();
        QApplication::processEvents();
        repaintNs += timer.nsecsElapsed();
    }
    // What the user waits for first: a row at a time with the tab on screen.
    const double loggingUs = static_cast<double>(loggingNs) / 1000.0 / more;
    const double repaintUs = static_cast<double>(repaintNs) / 1000.0 / more;
    std::printf("append size=%lld one-at-a-time=%.1f us/row (logging %.2f + repaint %.0f, tab shown) "
                "back-to-back=%.2f us/row (repaint per frame)  memory: resident=%.1f B/row store=%.1f B/row\n",
                size, loggingUs + repaintUs, loggingUs, repaintUs, fillUs,
                static_cast<double>(grown) / static_cast<double>(size), storeBytes / static_cast<double>(size));
    std::fflush(stdout);
    return {fillUs, static_cast<double>(grown) / static_cast<double>(size)};
}

double benchCopy()
{
    Logger logger;
    logger.fillTo(200000);
    QItemSelectionModel* selection = logger.view.table->selectionModel();
    const auto* model = logger.presenter.table_model;
    selection->select(QItemSelection(model->index(50000, 0), model->index(149999, 6)), QItemSelectionModel::Select);
    QElapsedTimer timer;
    timer.start();
    logger.presenter.copyTableData();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("copy rows=100000 time=%.1f ms text=%lld chars\n", ms,
                static_cast<long long>(QGuiApplication::clipboard()->text().size()));
    std::fflush(stdout);
    return ms;
}

// Deletes `count` of `total` rows: one block, or every (total / count)th row.
double benchDelete(int total, int count, bool scattered)
{
    Logger logger;
    logger.fillTo(total);
    QItemSelectionModel* selection = logger.view.table->selectionModel();
    const auto* model = logger.presenter.table_model;
    {
        // Gone before the delete, as a user's selection lives only in the view.
        QItemSelection chosen;
        if (scattered) {
            const int step = total / count;
            for (int row = step / 2; row < total; row += step) {
                chosen.append(QItemSelectionRange(model->index(row, 0), model->index(row, 6)));
            }
        } else {
            chosen.append(
                QItemSelectionRange(model->index(total * 2 / 5, 0), model->index(total * 2 / 5 + count - 1, 6)));
        }
        selection->select(chosen, QItemSelectionModel::Select);
    }
    QElapsedTimer timer;
    timer.start();
    logger.presenter.deleteTableRows();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("delete %d of %d (%s) time=%.1f ms rows left=%d\n", count, total,
                scattered ? "scattered single rows" : "one block", ms, model->rowCount());
    std::fflush(stdout);
    return ms;
}

// The stock table, logged into as a program of one's own would do it.
struct StockLogger {
    StockLogger()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("SMU 1 Voltage (V)"),
                                         QStringLiteral("SMU 1 Current (A)"), QStringLiteral("SMU 2 Voltage (V)"),
                                         QStringLiteral("SMU 2 Current (A)"), QStringLiteral("Vsense 1 (V)"),
                                         QStringLiteral("Vsense 2 (V)")});
        view.setModel(&model);
        view.resize(1400, 700);
        view.show();
        QApplication::processEvents();
    }
    void log()
    {
        const models::AllSmuData sample = sampleNumber(++n);
        QList<QStandardItem*> row{new QStandardItem(sample.timestamp)};
        for (const double value : {sample.smu1.voltage, sample.smu1.current, sample.smu2.voltage, sample.smu2.current,
                                   sample.vs1, sample.vs2}) {
            auto* item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            row.append(item);
        }
        model.appendRow(row);
    }
    void fillTo(long long count)
    {
        QElapsedTimer frame;
        frame.start();
        while (model.rowCount() < count) {
            log();
            if (frame.elapsed() >= 16) {
                QApplication::processEvents();
                frame.restart();
            }
        }
        QApplication::processEvents();
    }
    // Tab between cells, a new line between rows.
    void copySelection()
    {
        QModelIndexList cells = view.selectionModel()->selectedIndexes();
        std::sort(cells.begin(), cells.end());
        QString text;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += cells[i].row() == cells[i - 1].row() ? QLatin1Char('\t') : QLatin1Char('\n');
            }
            text += cells[i].data().toString();
        }
        QGuiApplication::clipboard()->setText(text);
    }
    // The selected rows from the last up, so that the rows still to go keep their numbers.
    void deleteSelection()
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
            rows.append(index.row());
        }
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (const int row : rows) {
            model.removeRow(row);
        }
    }

    long long n = 0;
    QStandardItemModel model;
    QTableView view;
};

AppendFigures appendReference(long long size, double oursUs, double oursBytes)
{
    StockLogger logger;
    const long long before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    logger.fillTo(size);
    const double fillUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / static_cast<double>(size);
    const double bytes = static_cast<double>(residentBytes() - before) / static_cast<double>(size);
    std::printf("stock table append size=%lld back-to-back=%.2f us/row (ours %.2f, %.2fx) memory: resident=%.1f B/row "
                "(ours %.1f, %.2fx)\n",
                size, fillUs, oursUs, oursUs / fillUs, bytes, oursBytes, oursBytes / bytes);
    std::fflush(stdout);
    return {fillUs, bytes};
}

double copyReference()
{
    StockLogger logger;
    logger.fillTo(200000);
    logger.view.selectionModel()->select(QItemSelection(logger.model.index(50000, 0), logger.model.index(149999, 6)),
                                         QItemSelectionModel::Select);
    QElapsedTimer timer;
    timer.start();
    logger.copySelection();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("stock table copy rows=100000 time=%.1f ms text=%lld chars\n", ms,
                static_cast<long long>(QGuiApplication::clipboard()->text().size()));
    std::fflush(stdout);
    return ms;
}

double deleteReference(int total, int count)
{
    StockLogger logger;
    logger.fillTo(total);
    {
        QItemSelection chosen;
        const int step = total / count;
        for (int row = step / 2; row < total; row += step) {
            chosen.append(QItemSelectionRange(logger.model.index(row, 0), logger.model.index(row, 6)));
        }
        logger.view.selectionModel()->select(chosen, QItemSelectionModel::Select);
    }
    QElapsedTimer timer;
    timer.start();
    logger.deleteSelection();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("stock table delete %d of %d (scattered single rows) time=%.1f ms rows left=%d\n", count, total, ms,
                logger.model.rowCount());
    std::fflush(stdout);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 10000000;
    printLoadAverage("before");
    AppendFigures atReference;
    for (const long long size : {1000LL, 100000LL, 10000000LL}) {
        const AppendFigures figures = benchAppend(std::min(size, largest));
        if (size == 100000LL) {
            atReference = figures;
        }
    }
    const double copyMs = benchCopy();
    benchDelete(1000000, 100000, false);
    benchDelete(1000000, 100000, true);
    // The most runs still announced one by one.
    benchDelete(1000000, 1000, true);
    const double deleteMs = benchDelete(100000, 10000, true);

    const AppendFigures stock = appendReference(100000, atReference.backToBackUs, atReference.residentBytes);
    const double stockCopyMs = copyReference();
    const double stockDeleteMs = deleteReference(100000, 10000);
    printLoadAverage("after");
    std::printf("logger append=%.2f/%.2f us ratio=%.2f memory=%.0f/%.0f B ratio=%.2f copy=%.0f/%.0f ms ratio=%.2f "
                "delete=%.1f/%.1f ms ratio=%.3f\n",
                atReference.backToBackUs, stock.backToBackUs, atReference.backToBackUs / stock.backToBackUs,
                atReference.residentBytes, stock.residentBytes, atReference.residentBytes / stock.residentBytes, copyMs,
                stockCopyMs, copyMs / stockCopyMs, deleteMs, stockDeleteMs, deleteMs / stockDeleteMs);
    return 0;
}
