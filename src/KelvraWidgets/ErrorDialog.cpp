#include "KelvraWidgets/ErrorDialog.h"

#include <QIcon>

ErrorDialog::ErrorDialog(const QString& software, const QStringList& error, const QString& log_path, QWidget* parent)
    : QMessageBox(parent)
{
    setIcon(QMessageBox::Critical);
    setStandardButtons(QMessageBox::Ok);
    setWindowIcon(QIcon(QStringLiteral(":/kelvra-icon")));
    setWindowTitle(software + tr(" Error"));
    // A path or a message may hold '<' or '&': never let them be read as markup.
    setTextFormat(Qt::PlainText);
    setText(software + tr(" has encountered an unexpected error.") + QLatin1Char('\n') + tr("It has been logged in ") +
            log_path);
    setDetailedText(error.join(QLatin1Char('\n')));
}
