#include "KelvraWidgets/ErrorDialog.h"

#include "KelvraWidgets/IconProvider.h"

#include <QIcon>

ErrorDialog::ErrorDialog(const QString& software, const QStringList& error, const QString& logPath, QWidget* parent)
    : QMessageBox(parent)
{
    setIcon(QMessageBox::Critical);
    setStandardButtons(QMessageBox::Ok);
    setWindowIcon(icons::programIcon());
    setWindowTitle(software + tr(" Error"));
    // A path or a message may hold '<' or '&': never let them be read as markup.
    setTextFormat(Qt::PlainText);
    setText(software + tr(" has encountered an unexpected error.") + QLatin1Char('\n') + tr("It has been logged in ") +
            logPath);
    setDetailedText(error.join(QLatin1Char('\n')));
}
