#pragma once

#include <QString>

#include <functional>

class QWidget;

// What a save dialog returned: the path as typed or picked (empty when cancelled) and the
// filter that was selected when it closed.
struct IVCurveFileChoice {
    QString path;
    QString filter;
};

// The modal dialogs of the IV Measurement tab, as replaceable functions: the tab uses the
// platform's dialogs, tests hand in answers of their own so that nothing waits for a person.
// GUI thread only.
struct IVCurveDialogs {
    // (parent, title, starting folder, filters joined by ";;")
    using SaveFile = std::function<IVCurveFileChoice(QWidget*, const QString&, const QString&, const QString&)>;
    // (parent, title, starting folder, filters): the chosen path, empty when cancelled.
    using OpenFile = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    // (parent, title, prompt, initial text): the entered text, empty when cancelled.
    using TextInput = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

    SaveFile save_file;
    OpenFile open_file;
    TextInput text_input;

    static IVCurveDialogs platform();

    // A name typed without an extension takes the first extension of the chosen filter
    // ("Text (Tab delimited) (*.txt)" gives ".txt"). A name with an extension keeps it, even
    // one the writers refuse, so that the refusal can say which it was.
    static QString withFilterExtension(const QString& path, const QString& filter);
};
