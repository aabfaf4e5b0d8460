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
//   bench_logger [largest-size]     (default 10000000)
#include "models/TableModel.h"
#include "presenters/DataLoggerPresenter.h"
#include "views/data_logger/DataLoggerView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>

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

void benchAppend(long long size)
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
}

void benchCopy()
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
}

// Deletes `count` of 10^6 rows: one block, or every (10^6 / count)th row.
void benchDelete(int count, bool scattered)
{
    Logger logger;
    logger.fillTo(1000000);
    QItemSelectionModel* selection = logger.view.table->selectionModel();
    const auto* model = logger.presenter.table_model;
    {
        // Gone before the delete, as a user's selection lives only in the view.
        QItemSelection chosen;
        if (scattered) {
            const int step = 1000000 / count;
            for (int row = step / 2; row < 1000000; row += step) {
                chosen.append(QItemSelectionRange(model->index(row, 0), model->index(row, 6)));
            }
        } else {
            chosen.append(QItemSelectionRange(model->index(400000, 0), model->index(400000 + count - 1, 6)));
        }
        selection->select(chosen, QItemSelectionModel::Select);
    }
    QElapsedTimer timer;
    timer.start();
    logger.presenter.deleteTableRows();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("delete %d of 1000000 (%s) time=%.1f ms rows left=%d\n", count,
                scattered ? "scattered single rows" : "one block", ms, model->rowCount());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 10000000;
    for (const long long size : {1000LL, 100000LL, 10000000LL}) {
        benchAppend(std::min(size, largest));
    }
    benchCopy();
    benchDelete(100000, false);
    benchDelete(100000, true);
    // The most runs still announced one by one.
    benchDelete(1000, true);
    return 0;
}
