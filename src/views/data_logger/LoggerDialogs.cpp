/*
 * Shows the platform's save-file, directory and yes/no dialogs modally; every method is virtual so
 * a derived class can return answers without showing anything.
 */
#include "views/data_logger/LoggerDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

LoggerDialogs::SavePath LoggerDialogs::saveFile(QWidget* parent, const QString& title, const QString& startDirectory,
                                                const QString& filters)
{
    SavePath chosen;
    // The dialog writes the filter the user picked into chosen.filter; the path comes back empty
    // on cancel.
    chosen.path = QFileDialog::getSaveFileName(parent, title, startDirectory, filters, &chosen.filter);
    return chosen;
}

QString LoggerDialogs::existingDirectory(QWidget* parent, const QString& title, const QString& startDirectory)
{
    return QFileDialog::getExistingDirectory(parent, title, startDirectory);
}

bool LoggerDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // Only Yes returns true; No, closing or Escape all give false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
