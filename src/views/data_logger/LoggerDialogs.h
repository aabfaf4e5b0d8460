#pragma once

#include <QString>

class QWidget;

// The modal dialogs of the Data Logger tab in one place, so that tests can answer them
// without a dialog on screen. This class shows the platform's dialogs; a test derives
// from it. GUI thread only.
class LoggerDialogs {
public:
    struct SavePath {
        QString path;    // empty when cancelled
        QString filter;  // the filter chosen with it
    };

    virtual ~LoggerDialogs() = default;

    virtual SavePath saveFile(QWidget* parent, const QString& title, const QString& startDirectory,
                              const QString& filters);
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& startDirectory);
    // True only for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
};
