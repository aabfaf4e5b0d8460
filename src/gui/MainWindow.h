#pragma once

#include "util/ErrorInfo.h"

#include <QMainWindow>
#include <QPoint>
#include <QThreadPool>

#include <exception>
#include <memory>

class MainView;
class QSettings;
class StatusBarView;
class ToolBarPresenter;
class ToolBarView;
class UnitControlPresenter;

namespace finder {
class KelvraDeviceFinder;
}

namespace models {
class KelvraSMU;
}

// The single top-level window and the composition root below main(): it creates and owns
// every view and presenter and the thread pool, wires them, persists the window state and
// switches themes. GUI thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window reads and writes its state in the given settings store and searches for
    // units with the given finder; both must outlive it. It searches once and shows itself
    // while it is being built.
    MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, QWidget* parent = nullptr);
    ~MainWindow() override;

    QPoint centreWindow() const;
    void readWindowConfig();
    void writeWindowConfig();
    void setTheme();
    void toggleTheme();

    void showErrorDialog(const QString& title, const QString& message);
    void showTraceback(const util::ErrorInfo& error);
    // Writes a caught failure's trace to the log under "gui.MainWindow".
    void logTraceback(const std::exception& failure);

    // The connection to the unit. Each blocks the GUI thread while it talks to the unit.
    void connectToSmu(const QString& address);
    void disconnectFromSmu();
    void resetSmu();
    void toggleFan(bool state);
    void toggleLed(bool state);
    void toggleShutter(bool state);
    void communicationError();
    void resetError();

    MainView* const main_view;
    ToolBarView* const tool_bar_view;
    ToolBarPresenter* const tool_bar_presenter;
    StatusBarView* const status_bar_view;
    QThreadPool thread_pool;
    // Takes the unit-wide switches and the reset until the control panel presenter does.
    UnitControlPresenter* const unit_control_presenter;
    // The unit opened last; kept after a disconnection, replaced by the next connection.
    std::shared_ptr<models::KelvraSMU> smu;
    QString theme;
    QString title;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUI();
    void connectSignals();
    // Asks whether to close while a pool task runs; true for Yes.
    bool confirmCloseWhileRunning();

    QSettings& m_settings;
};
