/*
 * Builds the logging tool bar from left to right: the log toggle, the interval and duration time
 * fields, the save and clear buttons, then a spacer and the countdown labels at the right end.
 * LoggerFieldNames names each field after its label. Icons are drawn in the palette's button-text
 * colour and redrawn by updateTheme. The countdown labels stay empty until timedLoggingStarted;
 * updateRemainingTime changes only the time, and timedLoggingFinished empties both labels again.
 */
#include "views/data_logger/LoggerControlView.h"

#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/ToolBarWidget.h"
#include "views/data_logger/LoggerFieldNames.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

LoggerControlView::LoggerControlView(QWidget* parent)
    : QToolBar(parent), log_toggle(new ToggleSwitch(this)), interval_spinbox(new TimeWidget(this)),
      stop_spinbox(new TimeWidget(this)), save_action(new QAction(tr("Save Logged Data"), this)),
      clear_action(new QAction(tr("Clear Logged Data"), this)), remaining_label(new QLabel(this)),
      remaining_time(new QLabel(this))
{
    setObjectName(QStringLiteral("logger_control_view"));
    setWindowTitle(tr("Logging"));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setMovable(false);

    auto* logLabel = new QLabel(tr("  Log Data:  "), this);
    // The toggle gets no tip; only its name and its label's buddy link are set.
    LoggerFieldNames::nameAfterLabel(log_toggle, logLabel);
    addToolBarWidget(this, logLabel);
    addToolBarWidget(this, log_toggle);
    addSeparator();

    auto* intervalLabel = new QLabel(tr("  Time Interval:"), this);
    // No interval below 1 s, and a whole number of minutes still carries a second.
    interval_spinbox->second_spinbox->setMinimum(1.0);
    LoggerFieldNames::nameTimeFields(interval_spinbox, intervalLabel, tr("Set the time interval for logging data."));
    addToolBarWidget(this, intervalLabel);
    addToolBarWidget(this, interval_spinbox);
    addSeparator();

    auto* durationLabel = new QLabel(tr("  Logging Duration:"), this);
    // The duration's seconds are whole numbers up to 59; anything longer goes into the minute and
    // hour fields.
    stop_spinbox->second_spinbox->setDecimals(0);
    stop_spinbox->second_spinbox->setMaximum(59.0);
    LoggerFieldNames::nameTimeFields(stop_spinbox, durationLabel,
                                     tr("Set how long to log data for. Set to 0 to log indefinitely."));
    addToolBarWidget(this, durationLabel);
    addToolBarWidget(this, stop_spinbox);
    addSeparator();

    save_action->setStatusTip(tr("Save the logged data to a file."));
    // The tool tip repeats the button text, since the button may show only its icon.
    save_action->setToolTip(save_action->text());
    clear_action->setStatusTip(tr("Clear the logged data."));
    clear_action->setToolTip(clear_action->text());
    addAction(save_action);
    addAction(clear_action);
    // Tool-bar buttons take no focus of their own; without it the keyboard could not reach them.
    for (QAction* action : {save_action, clear_action}) {
        // widgetForAction finds only the button made by addAction, so this must come after both
        // addAction calls.
        widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    }
    addSeparator();

    // The expanding spacer takes all the spare width, pushing the countdown labels to the bar's
    // right end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addToolBarWidget(this, spacer);
    // Both labels carry the same bare name while idle; updateRemainingTime gives the value label a
    // fuller one.
    remaining_label->setAccessibleName(tr("Remaining Time"));
    remaining_time->setAccessibleName(tr("Remaining Time"));
    addToolBarWidget(this, remaining_label);
    addToolBarWidget(this, remaining_time);

    // Drawn once here so the buttons have icons before the first theme change.
    drawIcons();
}

void LoggerControlView::drawIcons()
{
    // The colour is read at call time, so calling this again after a palette change retints both
    // icons.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    save_action->setIcon(icons::icon(QStringLiteral("mdi6.content-save"), colour));
    clear_action->setIcon(icons::icon(QStringLiteral("mdi6.delete-forever"), colour));
}

void LoggerControlView::updateTheme()
{
    drawIcons();
    // The toggle draws its own colours and is told to redraw them.
    log_toggle->updateTheme();
}

void LoggerControlView::timedLoggingStarted(const QString& time_remaining)
{
    // The caption is set only when timed logging starts, so nothing shows at the right end during
    // untimed logging.
    remaining_label->setText(tr("Remaining Time: "));
    updateRemainingTime(time_remaining);
}

void LoggerControlView::updateRemainingTime(const QString& time_remaining)
{
    // Two trailing spaces keep the time clear of the bar's right edge.
    remaining_time->setText(time_remaining + QStringLiteral("  "));
    // The accessible name becomes "Remaining Time" followed by the given text, so assistive tools
    // read the countdown itself.
    remaining_time->setAccessibleName(tr("Remaining Time") + QLatin1Char(' ') + time_remaining);
}

void LoggerControlView::timedLoggingFinished()
{
    remaining_label->clear();
    remaining_time->clear();
    // Clearing the text leaves the name from the last update, so the bare name is restored.
    remaining_time->setAccessibleName(tr("Remaining Time"));
}
