#include "cli/CliApplication.h"
#include "cli/CliLog.h"
#include "cli/InterruptWatcher.h"
#include "models/data_models/RecordTypes.h"
#include "util/AppInfo.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A reader that goes away must not end the program with the unit's outputs on: the
    // failed write is noticed and the run ends as after any failure to write.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file-size limit: the write fails as on a full disk, and the failure path
    // switches the outputs off and leaves no partial row.
    std::signal(SIGXFSZ, SIG_IGN);
    cli::CliLog::install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(util::AppInfo::ORGANISATION));
    QCoreApplication::setApplicationName(QString::fromLatin1(util::AppInfo::APPLICATION));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(util::AppInfo::VERSION));
    models::registerRecordTypes();

    cli::InterruptWatcher interrupts;
    const int code = cli::CliApplication(cli::Console(), interrupts).run(QCoreApplication::arguments().mid(1));
    cli::CliLog::uninstall();
    return code;
}
