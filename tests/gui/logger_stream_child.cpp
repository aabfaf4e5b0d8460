// Streams logger rows to a file as fast as it can and says "logged N" on standard output
// after each row that the presenter has logged while streaming. The durability test kills
// it at a moment of its choosing. Arguments: directory, file name (without extension).
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "models/TableModel.h"
#include "presenters/DataLoggerPresenter.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerSaveView.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: logger_stream_child DIRECTORY NAME\n");
        return 2;
    }
    DataLoggerView view;
    DataLoggerPresenter presenter(&view);
    double now = 0.0;
    presenter.setClock([&now] { return now; });
    view.save_control->directory_edit->setText(args[1]);
    view.save_control->file_name_edit->setText(args[2]);
    view.save_control->save_confirm_toggle->click();
    if (!presenter.isStreaming()) {
        std::fprintf(stderr, "streaming did not start\n");
        return 1;
    }
    presenter.setLogData(true);
    for (long long n = 1;; ++n) {
        now += 1.0;
        models::AllSmuData sample;
        sample.timestamp = QStringLiteral("24-05-17 14:03:22");
        sample.smu1 = {static_cast<double>(n), 1e-06 * static_cast<double>(n)};
        sample.smu2 = {-1.25, 0.003};
        sample.vs1 = 0.125;
        sample.vs2 = 3.5;
        presenter.logData(sample);
        if (!presenter.isStreaming()) {
            return 1;
        }
        std::printf("logged %lld\n", n);
        std::fflush(stdout);
        if (n % 4096 == 0) {
            // Keep the table from growing without end; the file is what this is about.
            presenter.table_model->clearRows();
        }
    }
}
