/*
 * Derives a field's name from its label's text and passes it on to the field's accessible name,
 * the label's buddy and, when one is given, the tip. For a TimeWidget, the label leads to the hour
 * field, and each of the three fields is named with its unit after the label's name.
 */
#include "views/data_logger/LoggerFieldNames.h"

#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/TimeWidget.h"

#include <QCoreApplication>
#include <QLabel>

QString LoggerFieldNames::nameOf(const QLabel* label)
{
    // Trim, drop one trailing colon, trim again: "  Time Interval:" becomes "Time Interval:", then
    // "Time Interval".
    QString name = label->text().trimmed();
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

void LoggerFieldNames::nameAfterLabel(QWidget* field, QLabel* label, const QString& tip)
{
    // Pairing the label with the field lets the label pass focus to it.
    label->setBuddy(field);
    field->setAccessibleName(nameOf(label));
    // An empty tip leaves the tool, status and accessible descriptions of both widgets as they
    // were.
    if (!tip.isEmpty()) {
        for (QWidget* widget : {field, static_cast<QWidget*>(label)}) {
            widget->setToolTip(tip);
            widget->setStatusTip(tip);
        }
        field->setAccessibleDescription(tip);
    }
}

void LoggerFieldNames::nameTimeFields(TimeWidget* time, QLabel* label, const QString& tip)
{
    const QString name = nameOf(label);
    // The label's buddy is the hour field, the first of the three; the name set on it here is
    // replaced by the loop below.
    nameAfterLabel(time->hour_spinbox, label, tip);
    time->setAccessibleName(name);
    time->setToolTip(tip);
    time->setStatusTip(tip);
    const QString hours = QCoreApplication::translate("LoggerFieldNames", "hours");
    const QString minutes = QCoreApplication::translate("LoggerFieldNames", "minutes");
    const QString seconds = QCoreApplication::translate("LoggerFieldNames", "seconds");
    const std::initializer_list<std::pair<QWidget*, QString>> fields{
        {time->hour_spinbox, hours}, {time->minute_spinbox, minutes}, {time->second_spinbox, seconds}};
    for (const auto& [field, unit] : fields) {
        // For example, "Time Interval hours".
        field->setAccessibleName(name + QLatin1Char(' ') + unit);
        field->setAccessibleDescription(tip);
        field->setToolTip(tip);
        field->setStatusTip(tip);
    }
}
