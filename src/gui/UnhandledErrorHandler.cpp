#include "gui/UnhandledErrorHandler.h"

#include "KelvraWidgets/ErrorDialog.h"
#include "util/AppInfo.h"
#include "util/Failures.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcRoot, "root")

namespace {

const UnhandledErrorHandler* terminateHandlerTarget = nullptr;

QStringList linesOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return util::traceLines(error);
    } catch (...) {
        return {QStringLiteral("UnknownError: an exception of a type that carries no message")};
    }
}

}  // namespace

UnhandledErrorHandler::UnhandledErrorHandler(QString logPath, DialogPresenter presentDialog)
    : m_logPath(std::move(logPath)), m_presentDialog(std::move(presentDialog))
{
}

void UnhandledErrorHandler::handle(std::exception_ptr failure, QWidget* dialogParent) const noexcept
{
    if (!failure) {
        return;
    }
    try {
        const QStringList trace = linesOf(failure);
        // Once: the log's handler writes errors to standard error as well as to the file
        // (and Qt's own handler, when no log file is installed, to standard error alone).
        qCCritical(lcRoot).noquote() << trace.join(QLatin1Char('\n'));
        if (m_presentDialog && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            m_presentDialog(util::AppInfo::softwareName(), trace, m_logPath, dialogParent);
        }
    } catch (...) {
        // Reporting must not become a failure of its own; the log holds what it could.
        std::fputs("Kelvra Quillon: reporting an unhandled error failed\n", stderr);
    }
}

void UnhandledErrorHandler::installTerminateHandler() const
{
    terminateHandlerTarget = this;
    std::set_terminate([] {
        if (terminateHandlerTarget) {
            terminateHandlerTarget->handle(std::current_exception());
        }
        std::abort();
    });
}

void UnhandledErrorHandler::showErrorDialog(const QString& software, const QStringList& trace, const QString& logPath,
                                            QWidget* parent)
{
    ErrorDialog dialog(software, trace, logPath, parent);
    dialog.exec();
}
