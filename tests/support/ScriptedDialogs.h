#pragma once

#include "views/FileDialogs.h"

#include <QString>
#include <QStringList>

// Answers a view's dialogs as the test says, without a dialog on screen, and writes down
// each question in the order asked ("save: title in folder [filters]", "open: …",
// "directory: …", "title: text" for yes or no, "text: title, prompt, initial text"). Only
// tests that link the views library include this.
class ScriptedDialogs : public FileDialogs {
public:
    SaveChoice saveFile(QWidget*, const QString& title, const QString& directory, const QString& filters) override
    {
        asked << QStringLiteral("save: %1 in %2 [%3]").arg(title, directory, filters);
        return saveAnswer;
    }
    QString openFile(QWidget*, const QString& title, const QString& directory, const QString& filters) override
    {
        asked << QStringLiteral("open: %1 in %2 [%3]").arg(title, directory, filters);
        return openAnswer;
    }
    QString existingDirectory(QWidget*, const QString& title, const QString& directory) override
    {
        asked << QStringLiteral("directory: %1 in %2").arg(title, directory);
        return directoryAnswer;
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text) override
    {
        asked << QStringLiteral("%1: %2").arg(title, text);
        return yes;
    }
    QString textInput(QWidget*, const QString& title, const QString& prompt, const QString& text) override
    {
        asked << QStringLiteral("text: %1, %2, %3").arg(title, prompt, text);
        offeredTexts << text;
        return textAnswer;
    }

    // How many of the questions so far began with `kind` ("save:", "open:", …).
    qsizetype count(const QString& kind) const
    {
        qsizetype n = 0;
        for (const QString& question : asked) {
            n += question.startsWith(kind) ? 1 : 0;
        }
        return n;
    }

    SaveChoice saveAnswer;
    QString openAnswer;
    QString directoryAnswer;
    bool yes = true;
    QString textAnswer;
    QStringList asked;
    // The initial text of each text question.
    QStringList offeredTexts;
};
