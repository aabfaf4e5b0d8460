#pragma once

#include <QString>

#include <functional>

class QWidget;

// The two dialogs of the Data Plot tab, as replaceable functions: the tab uses the modal
// platform dialogs, tests hand in answers of their own. GUI thread only.

// What a save dialog returned: the path as typed or picked (empty when cancelled) and the
// filter that was selected when it closed.
struct SaveFileChoice {
    QString path;
    QString filter;
};

// Asks for a file to save to: (parent, title, starting directory, filters ";;"-separated).
using SaveFileDialog = std::function<SaveFileChoice(QWidget* parent, const QString& title, const QString& directory,
                                                    const QString& filters)>;

// Asks a yes/no question whose default is No: (parent, title, text); true only for Yes.
using ConfirmDialog = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

SaveFileChoice platformSaveFileDialog(QWidget* parent, const QString& title, const QString& directory,
                                      const QString& filters);
bool platformConfirmDialog(QWidget* parent, const QString& title, const QString& text);

// A file name typed without an extension takes the first pattern's extension of the chosen
// filter ("Text (Tab delimited) (*.txt)" gives ".txt"); a name that has one keeps it, even
// one the writers refuse, so that the refusal can say which it was.
QString withFilterSuffix(const QString& path, const QString& filter);
