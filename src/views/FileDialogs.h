#pragma once

#include <QString>

class QWidget;

// The modal questions the tabs put to the user: a file to save to or open, a folder, yes or
// no, a line of text. In one place so that tests answer them without a dialog on screen: this
// class shows the platform's dialogs, a test derives from it and hands its own to the view's
// constructor. GUI thread only.
class FileDialogs {
public:
    // What a save dialog returned: the path as typed or picked (empty when cancelled) and
    // the filter that was selected when it closed.
    struct SaveChoice {
        QString path;
        QString filter;
    };

    FileDialogs() = default;
    FileDialogs(const FileDialogs&) = delete;
    FileDialogs& operator=(const FileDialogs&) = delete;
    virtual ~FileDialogs() = default;

    // `filters` in the dialogs' own syntax, joined by ";;".
    virtual SaveChoice saveFile(QWidget* parent, const QString& title, const QString& directory,
                                const QString& filters);
    // The chosen path; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& directory, const QString& filters);
    // The chosen folder; empty when cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& directory);
    // Yes and No with No the default, so that a stray Enter never deletes data; true only
    // for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // The entered text; empty when cancelled.
    virtual QString textInput(QWidget* parent, const QString& title, const QString& prompt, const QString& text);

    // A file name typed without an extension takes the first extension of the chosen filter
    // ("Text (Tab delimited) (*.txt)" gives ".txt"). A name with an extension keeps it, even
    // one the writers refuse ("data.dat", "data.CSV"), so that the refusal can say which it
    // was. A leading dot starts a hidden file's name, not an extension; a trailing dot is an
    // extension not yet typed, which the filter's completes. Empty stays empty (cancelled).
    static QString withFilterExtension(const QString& path, const QString& filter);
};
