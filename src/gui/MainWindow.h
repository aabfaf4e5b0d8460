#pragma once

#include "models/UnitSession.h"
#include "util/ErrorInfo.h"
#include "util/WebAddresses.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QThreadPool>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class ConfigurablePresenter;
class ControlPanelPresenter;
class DataLoggerPresenter;
class DataPlotPresenter;
class FirstPaintNotice;
class IVCurvePresenter;
class MainView;
class MenuBarPresenter;
class MenuBarView;
class QSettings;
class RunContextFiles;
class StatusBarView;
class ToolBarPresenter;
class ToolBarView;
class UpdateCheck;

namespace finder {
class KelvraDeviceFinder;
}

// The single top-level window and the composition root below main(): it creates and owns
// every view and presenter, the thread pool and the unit session, wires them to each other
// once, persists the window state and switches themes. It holds no unit and decides
// nothing about one: the session owns the unit, and every control follows its state.
//
// What the first paint shows is built in the constructor: the bars and the Front Panel.
// The Data Plot, Data Logger and IV Measurement tabs, which nobody can see yet, are built
// with their presenters right after the first paint (buildHiddenTabs), before any unit can
// be connected. GUI thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // How long closing waits for a unit that no longer answers before it reports what may
    // still be on and lets the window go.
    static constexpr int CLOSE_BOUND_MS = 3000;

    // Where a failure goes that no code here can handle: the application's unhandled-error
    // report, reached without unwinding through Qt's frames.
    using UnhandledReporter = std::function<void(std::exception_ptr)>;

    // The window reads and writes its state in the given settings store and searches for
    // units with the given finder; both must outlive it. It starts a search (which fills the
    // tool bar's list when it ends) and shows itself while it is being built.
    MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Says when the window has first been painted (and logs it), after which the hidden
    // tabs are built.
    const FirstPaintNotice* firstPaintNotice() const { return m_firstPaint; }
    // Builds the tabs the first paint does not show, with their presenters, settings and
    // theme. Runs by itself after the first paint; once, later calls do nothing.
    void buildHiddenTabs();
    bool hiddenTabsBuilt() const { return m_dataLoggerPresenter != nullptr; }

    void setUnhandledReporter(UnhandledReporter reporter) { m_reportUnhandled = std::move(reporter); }

    QPoint centreWindow() const;
    void readWindowConfig();
    void writeWindowConfig();
    void setTheme();
    void toggleTheme();
    // Asks the update server; the outcome goes to the status bar when it comes, and the
    // window stays usable meanwhile. Ignored while a check runs.
    void checkForUpdates();
    // The running or last update check; none before the first.
    UpdateCheck* updateCheck() const { return m_updateCheck; }

    void showErrorDialog(const QString& title, const QString& message);
    void showTraceback(const util::ErrorInfo& error);
    // Writes a caught failure's trace to the log under "gui.MainWindow".
    void logTraceback(const std::exception& failure);

    // The connection to the unit, through the session. Opening blocks the GUI thread while
    // it talks to the unit; a failure that is not the unit's goes to the unhandled report.
    void connectToSmu(const QString& address);
    void disconnectFromSmu();
    // Closes as the user's close does, without asking first: for SIGINT, SIGTERM, SIGHUP.
    void closeWithoutAsking();

    // What tests and screenshots look at; the window keeps the ownership. Asking for the
    // tabs or their presenters builds the hidden tabs first.
    MainView* mainView();
    MenuBarView* menuBarView() const { return m_menuBarView; }
    MenuBarPresenter* menuBarPresenter() const { return m_menuBarPresenter; }
    ToolBarView* toolBarView() const { return m_toolBarView; }
    ToolBarPresenter* toolBarPresenter() const { return m_toolBarPresenter; }
    StatusBarView* statusBarView() const { return m_statusBarView; }
    ControlPanelPresenter* controlPresenter();
    DataLoggerPresenter* dataLoggerPresenter();
    IVCurvePresenter* ivCurvePresenter();
    QThreadPool& threadPool() { return m_threadPool; }
    const models::UnitSession& session() const { return m_session; }
    RunContextFiles* contextFiles() const { return m_contextFiles; }
    const QString& theme() const { return m_theme; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUI();
    void connectSignals();
    void connectSession();
    void connectHiddenTabs();
    // Asks whether to close while a pool task runs; true for Yes.
    bool confirmCloseWhileRunning();
    void reportOutputsMayBeOn(const QStringList& channels);
    void reportUnhandled(std::exception_ptr failure);
    // Every presenter built so far that keeps settings or follows the theme, the menu
    // bar's first.
    std::vector<ConfigurablePresenter*> presenters() const;
    // The presenters of the tabs built after the first paint; null before.
    std::array<ConfigurablePresenter*, 3> hiddenTabPresenters() const;

    QSettings& m_settings;
    const util::WebAddresses m_addresses;
    MainView* const m_mainView;
    MenuBarView* const m_menuBarView;
    MenuBarPresenter* const m_menuBarPresenter;
    ToolBarView* const m_toolBarView;
    ToolBarPresenter* const m_toolBarPresenter;
    StatusBarView* const m_statusBarView;
    // Declared before the session and the presenters: they hand tasks to it, and it is
    // drained before any of them goes.
    QThreadPool m_threadPool;
    models::UnitSession m_session;
    ControlPanelPresenter* const m_controlPresenter;
    // The context files beside the data files the tabs save.
    RunContextFiles* const m_contextFiles;
    // Null until buildHiddenTabs().
    DataPlotPresenter* m_dataPlotPresenter = nullptr;
    DataLoggerPresenter* m_dataLoggerPresenter = nullptr;
    IVCurvePresenter* m_ivCurvePresenter = nullptr;
    FirstPaintNotice* const m_firstPaint;
    UnhandledReporter m_reportUnhandled;
    QString m_theme;
    QString m_title;
    UpdateCheck* m_updateCheck = nullptr;
    // A termination signal closes without asking, the question open or not.
    bool m_terminating = false;
    QPointer<QMessageBox> m_closeQuestion;
};
