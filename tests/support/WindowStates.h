#pragma once

// Brings a main window, connected to its simulated unit, into each state of its unit
// session the way a user does: switching a channel on, pressing Reset, starting a sweep.
// Shared by the in-process tests and the child program that the signal tests kill. Header
// only: whoever includes it links the GUI libraries.

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "gui/MainWindow.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "support/WindowFixture.h"
#include "views/MainView.h"
#include "views/MenuBarView.h"
#include "views/ToolBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <optional>

namespace windowstates {

using State = models::UnitSession::State;
// The command log of the window's unit, read afresh at each call.
using CommandLog = std::function<QStringList()>;

// What the unit was told to do: its set commands and resets, without the queries.
inline QStringList orders(const QStringList& commands)
{
    QStringList sent;
    for (const QString& command : commands) {
        if (command.contains(QLatin1String(" set ")) || command == QLatin1String("reset")) {
            sent << command;
        }
    }
    return sent;
}

// Where a case starts. Resetting the unit in the middle of a measurement is the loop's
// own work, so it is a start of its own; Lost is Closed after the unit failed mid-change.
enum class Start { Idle, Measuring, Resetting, ResettingMeasuring, Sweeping, Lost };

inline std::optional<Start> startNamed(const QString& name)
{
    const QList<std::pair<QString, Start>> names{
        {"idle", Start::Idle},           {"measuring", Start::Measuring},
        {"resetting", Start::Resetting}, {"resetting measuring", Start::ResettingMeasuring},
        {"sweeping", Start::Sweeping},   {"lost", Start::Lost}};
    for (const auto& [text, start] : names) {
        if (text == name) {
            return start;
        }
    }
    return std::nullopt;
}

// The simulated unit's options for a start: exact readings, a reset that lasts 600 ms,
// and for Lost connections refused for a moment once SMU 1's range is set, so that
// switching SMU 1 on fails half way.
inline QStringList simArguments(Start start)
{
    QStringList arguments{"--no-noise", "--reset-time", "600"};
    if (start == Start::Lost) {
        arguments << "--refuse-after"
                  << "smu1 set range";
    }
    return arguments;
}

inline ControlPanelView* panel(MainWindow& window)
{
    return window.mainView()->control_panel_view;
}
inline PlotTabView* plotTab(MainWindow& window)
{
    return window.mainView()->plotView();
}
inline IVCurveButtonView* sweepButtons(MainWindow& window)
{
    return window.mainView()->ivCurveView()->iv_curve_control->button_view;
}
inline QWidget* toolButton(MainWindow& window, QAction* action)
{
    return window.toolBarView()->widgetForAction(action);
}

// A sweep of SMU 1 over 0, 0.1 and 0.2 V on its second range.
inline void setSweep(MainWindow& window, double settle)
{
    IVCurveSettingView* view = window.mainView()->ivCurveView()->iv_curve_control->setting_view;
    view->voltage_source_box->setCurrentIndex(0);
    view->current_range_box->setCurrentIndex(2);
    view->start_v_spinbox->setValue(0.0);
    view->end_v_spinbox->setValue(0.2);
    view->step_v_spinbox->setValue(0.1);
    view->settle_time_spinbox->setValue(settle);
    view->hysteresis_no->setChecked(true);
}

// The controls a user can reach now, by the names the cases use: the tool bar's Search and
// Reset, File > Search, the front panel, the plot legends, the logger's switch and IV
// Start; "connected" when the tool bar's Connect shows the unit connected.
inline QStringList usableControls(MainWindow& window)
{
    const ToolBarView* bar = window.toolBarView();
    QStringList usable;
    if (bar->connect_action->isChecked()) {
        usable << "connected";
    }
    const auto add = [&usable](bool enabled, const char* name) {
        if (enabled) {
            usable << QString::fromLatin1(name);
        }
    };
    add(toolButton(window, bar->search_action)->isEnabled(), "search");
    add(toolButton(window, bar->reset_action)->isEnabled(), "reset");
    add(window.menuBarView()->search_action->isEnabled(), "file search");
    add(panel(window)->isEnabled(), "panel");
    add(plotTab(window)->smu_1_legend->power_button->isEnabled(), "legends");
    add(window.mainView()->dataLoggerView()->logger_control->log_toggle->isEnabled(), "logger");
    add(sweepButtons(window)->start_button->isEnabled(), "iv start");
    return usable;
}

// The channels whose power buttons show them on; empty (and a warning) when a legend's
// button says otherwise than the panel's.
inline QStringList channelsShownOn(MainWindow& window)
{
    const ControlPanelView* front = panel(window);
    const PlotTabView* legends = plotTab(window);
    const QList<std::tuple<const char*, RGIconToggleButton*, RGIconToggleButton*>> buttons{
        {"smu1", front->smu_1_view->power_button, legends->smu_1_legend->power_button},
        {"smu2", front->smu_2_view->power_button, legends->smu_2_legend->power_button},
        {"vsense1", front->vsense_1_view->power_button, legends->vsense_1_legend->power_button},
        {"vsense2", front->vsense_2_view->power_button, legends->vsense_2_legend->power_button}};
    QStringList on;
    for (const auto& [name, inPanel, inLegend] : buttons) {
        if (inPanel->isChecked() != inLegend->isChecked()) {
            qWarning("The panel and the legend disagree on %s", name);
            return {QStringLiteral("disagreement on %1").arg(QLatin1String(name))};
        }
        if (inPanel->isChecked()) {
            on << QString::fromLatin1(name);
        }
    }
    return on;
}

// Waits until the unit takes TCP connections again (after a refusal or a reset).
inline bool unitReachable(const QString& address, int timeoutMs = 5000)
{
    return QTest::qWaitFor(
        [&address] {
            QTcpSocket probe;
            probe.connectToHost(address, 8888);
            const bool connected = probe.waitForConnected(200);
            probe.abort();
            return connected;
        },
        timeoutMs);
}

// Connects the window's tool bar to the unit it found; true once the session is Idle.
inline bool connectWindow(MainWindow& window)
{
    if (!windowfixture::searchEnded(*window.toolBarPresenter())) {
        qWarning("The search did not end");
        return false;
    }
    QTest::mouseClick(toolButton(window, window.toolBarView()->connect_action), Qt::LeftButton);
    return QTest::qWaitFor([&window] { return window.session().state() == State::Idle; }, 5000);
}

// The row of the window's tool bar entry for the unit at the address; -1 when not listed.
inline int listedRow(MainWindow& window, const QString& address)
{
    const QComboBox* box = window.toolBarView()->address_box;
    for (int row = 0; row < box->count(); ++row) {
        if (ToolBarPresenter::addressOf(box->itemText(row)) == address) {
            return row;
        }
    }
    return -1;
}

// Chooses the unit at the address in the window's tool bar, once its search has ended, and
// connects to it; true once the session is Idle.
inline bool connectWindowTo(MainWindow& window, const QString& address)
{
    if (!windowfixture::searchEnded(*window.toolBarPresenter())) {
        qWarning("The search did not end");
        return false;
    }
    const int row = listedRow(window, address);
    if (row < 0) {
        qWarning("%s is not listed", qPrintable(address));
        return false;
    }
    window.toolBarView()->address_box->setCurrentIndex(row);
    return connectWindow(window);
}

// The whole lines of a simulated unit's command log read from another process: the
// simulator may be writing the next one.
inline QStringList loggedCommands(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = file.readAll();
    QStringList lines = QString::fromUtf8(content.left(content.lastIndexOf('\n') + 1)).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// How long a reset waits before it looks for the unit again, and how much longer it looks.
struct ResetTimes {
    std::chrono::milliseconds wait{300};
    std::chrono::milliseconds grace{1500};
};

inline void setResetTimes(MainWindow& window, ResetTimes times)
{
    window.session().smu()->setResetWait(times.wait);
    window.session().smu()->setResetGrace(times.grace);
}

// From a window just connected (Idle) to the start, with the unit simulated as
// simArguments(start) says and a reset that takes `resetTimes`. A sweep in Sweeping settles for an hour at its first
// point; the other starts leave a short sweep set up. False (with a warning) when the window did not get there.
inline bool enter(MainWindow& window, Start start, const QString& address, const CommandLog& commands,
                  ResetTimes resetTimes = {})
{
    const auto fail = [](const char* what) {
        qWarning("The window did not reach the start: %s", what);
        return false;
    };
    setSweep(window, start == Start::Sweeping ? 3600.0 : 0.05);
    RGIconToggleButton* smu1 = panel(window)->smu_1_view->power_button;
    switch (start) {
    case Start::Idle:
        return true;
    case Start::Measuring:
    case Start::ResettingMeasuring:
        QTest::mouseClick(smu1, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return commands().contains(QStringLiteral("smu1 measure")); }, 5000)) {
            return fail("no measurement");
        }
        if (start == Start::Measuring) {
            return window.session().state() == State::Measuring || fail("not measuring");
        }
        [[fallthrough]];
    case Start::Resetting:
        setResetTimes(window, resetTimes);
        QTest::mouseClick(toolButton(window, window.toolBarView()->reset_action), Qt::LeftButton);
        // The unit has taken "reset" and is away now.
        if (!QTest::qWaitFor([&] { return commands().contains(QStringLiteral("reset")); }, 5000)) {
            return fail("no reset");
        }
        return window.session().state() == State::Resetting || fail("not resetting");
    case Start::Sweeping:
        QTest::mouseClick(sweepButtons(window)->start_button, Qt::LeftButton);
        // The first point's voltage is set: its settle wait of an hour is on.
        if (!QTest::qWaitFor([&] { return commands().count(QStringLiteral("smu1 set voltage 0.0")) == 2; }, 5000)) {
            return fail("no sweep");
        }
        return window.session().state() == State::Sweeping || fail("not sweeping");
    case Start::Lost:
        QTest::mouseClick(smu1, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return window.session().state() == State::Closed && !window.session().busy(); },
                             5000)) {
            return fail("the unit was not lost");
        }
        // The search that follows a lost unit has ended, and the unit is back.
        return (windowfixture::searchEnded(*window.toolBarPresenter()) && unitReachable(address)) ||
               fail("the unit did not come back");
    }
    return false;
}

}  // namespace windowstates
