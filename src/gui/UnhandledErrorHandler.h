#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// Receives every failure that no code handled: prints its trace on standard error, logs it
// under "root" and shows the error dialog modally. The program goes on afterwards.
//
// GUI thread only: the dialog is a widget. Failures of pool threads are caught by their
// tasks and arrive here only through the terminate handler, which ends the process.
class UnhandledErrorHandler {
public:
    using DialogPresenter =
        std::function<void(const QString& software, const QStringList& trace, const QString& logPath, QWidget* parent)>;

    explicit UnhandledErrorHandler(QString logPath, DialogPresenter presentDialog = showErrorDialog);

    // Prints the trace once on standard error (through the log's handler), logs it and
    // shows the dialog over `dialogParent` (none: a window of its own). Never throws, so a
    // slot can hand its failure here where it caught it instead of rethrowing it into Qt.
    void handle(std::exception_ptr failure, QWidget* dialogParent = nullptr) const noexcept;

    // Makes this handler the one std::terminate reports through before aborting.
    void installTerminateHandler() const;

    static void showErrorDialog(const QString& software, const QStringList& trace, const QString& logPath,
                                QWidget* parent);

private:
    QString m_logPath;
    DialogPresenter m_presentDialog;
};
