/*
 * platform() fills the three replaceable slots with Qt's static dialogs: save and open file
 * dialogs, and a one-line text prompt. withFilterExtension gives a save path the first extension
 * of the selected filter when the user typed none.
 */
#include "views/iv_curve/IVCurveDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

IVCurveDialogs IVCurveDialogs::platform()
{
    IVCurveDialogs dialogs;
    dialogs.save_file = [](QWidget* parent, const QString& title, const QString& folder, const QString& filters) {
        IVCurveFileChoice choice;
        // Qt writes the filter selected when the dialog closed into choice.filter through the
        // pointer. The caller can then pass that filter to withFilterExtension.
        choice.path = QFileDialog::getSaveFileName(parent, title, folder, filters, &choice.filter);
        return choice;
    };
    dialogs.open_file = [](QWidget* parent, const QString& title, const QString& folder, const QString& filters) {
        return QFileDialog::getOpenFileName(parent, title, folder, filters);
    };
    dialogs.text_input = [](QWidget* parent, const QString& title, const QString& prompt, const QString& text) {
        bool accepted = false;
        const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text, &accepted);
        // A cancelled prompt and an accepted empty answer both come back empty, and the caller
        // cannot tell them apart.
        return accepted ? answer : QString();
    };
    return dialogs;
}

QString IVCurveDialogs::withFilterExtension(const QString& path, const QString& filter)
{
    if (path.isEmpty()) {
        return path;
    }
    // A leading dot makes a hidden file's name, not an extension.
    if (QFileInfo(path).fileName().lastIndexOf(QLatin1Char('.')) > 0) {
        return path;
    }
    // Takes the first "*.ext" in the filter. "Data (*.csv *.txt)" gives ".csv". A filter such as
    // "All files (*)" or "*.*" does not match, so the path is returned unchanged.
    static const QRegularExpression pattern(QStringLiteral(R"(\*(\.[A-Za-z0-9_]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? path + match.captured(1) : path;
}
