#pragma once

#include <QToolBar>

class QAction;
class QLabel;
class TimeWidget;
class ToggleSwitch;

// The Data Logger's first tool bar: logging on and off, the interval and the duration, save
// and clear, and the countdown at its right end while timed logging runs. It shows what it
// is told; DataLoggerPresenter holds the logic. GUI thread only.
class LoggerControlView : public QToolBar {
    Q_OBJECT

public:
    explicit LoggerControlView(QWidget* parent = nullptr);

    void updateTheme();
    void timedLoggingStarted(const QString& time_remaining);
    void updateRemainingTime(const QString& time_remaining);
    void timedLoggingFinished();

    ToggleSwitch* const log_toggle;
    TimeWidget* const interval_spinbox;
    TimeWidget* const stop_spinbox;
    QAction* const save_action;
    QAction* const clear_action;
    QLabel* const remaining_label;
    QLabel* const remaining_time;

private:
    void drawIcons();
};
