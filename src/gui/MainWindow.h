#pragma once

#include "models/UnitSession.h"
#include "util/ErrorInfo.h"
#include "util/WebAddresses.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QStringList>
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
class QTimer;
class RunContextFiles;
class StatusBarView;
class ToolBarPresenter;
class ToolBarView;
class UpdateCheck;

namespace finder {
class KelvraDeviceFinder;
}

namespace models {
class UnitClaims;
}

// A main window, and the composition root of everything in it: it creates and owns every
// view and presenter, the thread pool and the unit session, wires them to each other once,
// persists the window state and switches themes. It holds no unit and decides nothing
// about one: the session owns the unit, and every control follows its state. Several
// windows may run side by side (see WindowSet), each with its own session: a window claims
// its unit's address in the shared UnitClaims before it opens it, so that no unit is used
// by two windows at once.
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

    // Whether the window closing now is the last one of the program.
    using LastWindowCheck = std::function<bool()>;

    // The window reads and writes its state in the given settings store and searches for
    // units with the given finder; both must outlive it. It starts a search (which fills the
    // tool bar's list when it ends) and shows itself while it is being built. Alone, it
    // keeps its own unit claims.
    MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, QWidget* parent = nullptr);
    // One of several windows: `claims` (which must outlive it) says which units the others use.
    MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, models::UnitClaims& claims,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Says when the window has first been painted (and logs it), after which the hidden
    // tabs are built.
    const FirstPaintNotice* firstPaintNotice() const { return m_firstPaint; }
    // Builds the tabs the first paint does not show, with their presenters, settings and
    // theme. Runs by itself after the first paint; once, later calls do nothing.
    void buildHiddenTabs();
    bool hiddenTabsBuilt() const { return m_dataLoggerPresenter != nullptr; }

    void setUnhandledReporter(UnhandledReporter reporter) { m_reportUnhandled = std::move(reporter); }
    // Only the window that closes last writes the settings; without a check, this one does.
    void setLastWindowCheck(LastWindowCheck check) { m_lastWindowCheck = std::move(check); }

    QPoint centreWindow() const;
    void readWindowConfig();
    void writeWindowConfig();
    void setTheme();
    // Changes the theme and says so (theme_changed), for the other windows to follow.
    void toggleTheme();
    // Shows the theme another window has chosen ("light" or "dark"); says nothing.
    void followTheme(const QString& theme);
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
    // The title alone, "Kelvra Quillon 2.0.2", and with the connected unit's name:
    // "Kelvra Quillon 2.0.2 - R4417-1234".
    static QString titleFor(const QString& unit_name = {});

signals:
    // File > New Window.
    void new_window_requested();
    // The user changed the theme in this window; the application shows it already.
    void theme_changed(const QString& theme);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, models::UnitClaims* claims,
               QWidget* parent);

    void initUI();
    void connectSignals();
    void connectSession();
    void connectHiddenTabs();
    // Asks whether to close while a pool task runs; true for Yes.
    bool confirmCloseWhileRunning();
    void reportOutputsMayBeOn(const QStringList& channels);
    void reportUnhandled(std::exception_ptr failure);
    // The session no longer uses the unit at `m_unitAddress` (Closed, or its opening failed):
    // its claim goes once no task of the session uses it any more.
    void letUnitGo();
    void releaseLetGo();
    void followSessionState(models::UnitSession::State state);
    // Every presenter built so far that keeps settings or follows the theme, the menu
    // bar's first.
    std::vector<ConfigurablePresenter*> presenters() const;
    // The presenters of the tabs built after the first paint; null before.
    std::array<ConfigurablePresenter*, 3> hiddenTabPresenters() const;

    QSettings& m_settings;
    const util::WebAddresses m_addresses;
    // A window alone keeps claims of its own; either way m_claims is the set it uses.
    const std::unique_ptr<models::UnitClaims> m_ownClaims;
    models::UnitClaims& m_claims;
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
    LastWindowCheck m_lastWindowCheck;
    QString m_theme;
    // The address this window has claimed for its session (empty: none), and the unit's
    // name as the tool bar lists it, for the title.
    QString m_unitAddress;
    QString m_unitName;
    // Claimed addresses the session has let go while one of its tasks still ended.
    QStringList m_letGo;
    QTimer* const m_letGoCheck;
    // connectToSmu() is asking the session to open a unit.
    bool m_opening = false;
    UpdateCheck* m_updateCheck = nullptr;
    // A termination signal closes without asking, the question open or not.
    bool m_terminating = false;
    QPointer<QMessageBox> m_closeQuestion;
};
