/*
 * Implements the default dialogs as thin wrappers over the static functions of QFileDialog,
 * QMessageBox and QInputDialog, each giving an empty or false result when the user cancels. A
 * static helper adds the first extension of the chosen filter to a typed save path that has none.
 */
#include "views/FileDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

FileDialogs::SaveChoice FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& directory,
                                              const QString& filters)
{
    SaveChoice choice;
    // The dialog writes the filter that was selected when it closed into choice.filter through the
    // pointer, so the caller gets both values.
    choice.path = QFileDialog::getSaveFileName(parent, title, directory, filters, &choice.filter);
    return choice;
}

QString FileDialogs::openFile(QWidget* parent, const QString& title, const QString& directory, const QString& filters)
{
    return QFileDialog::getOpenFileName(parent, title, directory, filters);
}

QString FileDialogs::existingDirectory(QWidget* parent, const QString& title, const QString& directory)
{
    return QFileDialog::getExistingDirectory(parent, title, directory);
}

bool FileDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // Any button other than Yes, including closing the box, returns false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString FileDialogs::textInput(QWidget* parent, const QString& title, const QString& prompt, const QString& text)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text, &accepted);
    // Checks `accepted`, so a cancel always gives an empty string whatever text the dialog
    // returned.
    return accepted ? answer : QString();
}

QString FileDialogs::withFilterExtension(const QString& path, const QString& filter)
{
    if (path.isEmpty()) {
        return path;
    }
    // Captures the first `*.ext` in the filter; the pattern is static, so it is compiled once.
    // "Text (*.txt *.tsv)" gives "txt".
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch()) {
        return path;
    }
    // The name only: a dot in a folder's name is no extension.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot after the name's first character and before its last marks a typed extension, so
    // "data.dat" is kept. A dot at nameStart is a hidden file's leading dot.
    if (dot > nameStart && dot < path.size() - 1) {
        return path;
    }
    // A trailing dot takes only the extension ("data." gives "data.txt"); otherwise a dot is added
    // too (".profile" gives ".profile.txt").
    return dot == path.size() - 1 && dot > nameStart ? path + match.captured(1)
                                                     : path + QLatin1Char('.') + match.captured(1);
}
