/*
 * Provides the platform forms of the tab's two dialogs and the rule that gives a bare file name
 * its extension. The save dialog fills a SaveFileChoice with the path and the filter selected when
 * it closed. The question box answers true only for Yes, with No as its default.
 */
#include "views/data_plot/PlotDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

SaveFileChoice platformSaveFileDialog(QWidget* parent, const QString& title, const QString& directory,
                                      const QString& filters)
{
    SaveFileChoice choice;
    // The dialog writes the selected filter into choice.filter through the pointer, so both halves
    // of the result come from one call.
    choice.path = QFileDialog::getSaveFileName(parent, title, directory, filters, &choice.filter);
    return choice;
}

bool platformConfirmDialog(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString withFilterSuffix(const QString& path, const QString& filter)
{
    // A cancelled dialog gives an empty path; it stays empty rather than becoming a bare
    // extension.
    if (path.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    // A leading dot makes a hidden file's name, not an extension.
    if (name.lastIndexOf(QLatin1Char('.')) > 0)
        return path;
    // Takes the first "*.ext" pattern in the filter text, so "CSV (Comma delimited) (*.csv)"
    // captures ".csv".
    static const QRegularExpression pattern(QStringLiteral(R"(\*(\.[A-Za-z0-9_]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch())
        return path;
    return path + match.captured(1);
}
