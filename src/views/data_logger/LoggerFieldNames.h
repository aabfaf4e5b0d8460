#pragma once

#include <QString>

class QLabel;
class QWidget;
class TimeWidget;

// Names the logger's fields after their labels, for keyboard users (the label's buddy) and
// assistive tools (the accessible name), and gives them their tips.
class LoggerFieldNames {
public:
    // "  Log Data:  " names the field "Log Data".
    static QString nameOf(const QLabel* label);
    static void nameAfterLabel(QWidget* field, QLabel* label, const QString& tip = QString());
    // The three fields as "{label} hours", "{label} minutes", "{label} seconds".
    static void nameTimeFields(TimeWidget* time, QLabel* label, const QString& tip);
};
