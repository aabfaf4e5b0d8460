#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

// Tells the user that something went wrong that no code handled, where it was logged, and
// offers the trace under the details button. The caller shows it modally.
class ErrorDialog : public QMessageBox {
    Q_OBJECT

public:
    // `software`: "Kelvra Quillon"; `error`: the failure's trace lines; `logPath`: the log file.
    ErrorDialog(const QString& software, const QStringList& error, const QString& logPath, QWidget* parent = nullptr);
};
