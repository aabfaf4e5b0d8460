#include "gui/MainWindow.h"

#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/Themes.h"
#include "gui/FirstPaintNotice.h"
#include "gui/ThemeChoice.h"
#include "gui/UpdateCheck.h"
#include "gui/WindowPlacement.h"
#include "models/KelvraSMU.h"
#include "models/UnitClaims.h"
#include "presenters/ControlPanelPresenter.h"
#include "presenters/DataLoggerPresenter.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/IVCurvePresenter.h"
#include "presenters/LicenseFile.h"
#include "presenters/MenuBarPresenter.h"
#include "presenters/RunContextFiles.h"
#include "presenters/ToolBarPresenter.h"
#include "util/AppInfo.h"
#include "util/LogTraceback.h"
#include "util/StoredValue.h"
#include "views/MainView.h"
#include "views/MenuBarView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcMainWindow, "gui.MainWindow")

namespace {

const QString settingsGroup = QStringLiteral("gui.MainWindow");
constexpr QSize minimumWindowSize(1075, 750);
// How often a claim let go is looked at again while a task of the session still ends.
constexpr int letGoCheckMs = 50;

QApplication& application()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

MainWindow::MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, QWidget* parent)
    : MainWindow(settings, finder, nullptr, parent)
{
}

MainWindow::MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, models::UnitClaims& claims,
                       QWidget* parent)
    : MainWindow(settings, finder, &claims, parent)
{
}

MainWindow::MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, models::UnitClaims* claims,
                       QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_addresses(util::WebAddresses::load(settings)),
      m_ownClaims(claims == nullptr ? std::make_unique<models::UnitClaims>() : nullptr),
      m_claims(claims == nullptr ? *m_ownClaims : *claims), m_mainView(new MainView(this)),
      m_menuBarView(new MenuBarView(this)),
      m_menuBarPresenter(new MenuBarPresenter(m_menuBarView, QUrl(m_addresses.manual_page), LicenseFile::read(), this)),
      m_toolBarView(new ToolBarView(this)),
      m_toolBarPresenter(new ToolBarPresenter(m_toolBarView, finder, m_claims, this, this)),
      m_statusBarView(new StatusBarView(this, StatusBarView::CLEAR_DELAY, m_addresses.download_page)),
      m_session(m_threadPool),
      m_controlPresenter(new ControlPanelPresenter(m_mainView->control_panel_view, m_session, this)),
      m_contextFiles(new RunContextFiles(m_session, this)), m_firstPaint(new FirstPaintNotice(this)),
      m_letGoCheck(new QTimer(this))
{
    m_letGoCheck->setInterval(letGoCheckMs);
    connect(m_letGoCheck, &QTimer::timeout, this, &MainWindow::releaseLetGo);
    connectSignals();
    // The search runs on a worker: the window shows at once and fills the list when done.
    m_toolBarPresenter->findDevices();
    initUI();
    // Queued: whatever else waits for the first paint (the splash screen's end) comes first.
    connect(m_firstPaint, &FirstPaintNotice::painted, this, &MainWindow::buildHiddenTabs, Qt::QueuedConnection);
}

MainWindow::~MainWindow()
{
    // Gone without being closed (a quit from elsewhere): the session ends its tasks as
    // closing does, or the pool's wait would never return.
    static_cast<void>(m_session.shutDown(CLOSE_BOUND_MS));
    m_claims.releaseAll(this);
}

void MainWindow::buildHiddenTabs()
{
    if (hiddenTabsBuilt()) {
        return;
    }
    m_mainView->buildHiddenPages();
    m_dataPlotPresenter = m_controlPresenter->attachDataPlot(m_mainView->plotView());
    m_dataLoggerPresenter = new DataLoggerPresenter(m_mainView->dataLoggerView(), this);
    m_ivCurvePresenter = new IVCurvePresenter(m_mainView->ivCurveView(), m_session, this);
    m_dataPlotPresenter->setContextFiles(m_contextFiles);
    m_dataLoggerPresenter->setContextFiles(m_contextFiles);
    m_ivCurvePresenter->setContextFiles(m_contextFiles);
    connectHiddenTabs();
    for (ConfigurablePresenter* presenter : hiddenTabPresenters()) {
        presenter->readConfig(m_settings);
        presenter->updateTheme(m_theme);
    }
    qCInfo(lcMainWindow) << "Hidden tabs built";
    qCInfo(lcMainWindow) << "Configuration loaded";
}

MainView* MainWindow::mainView()
{
    buildHiddenTabs();
    return m_mainView;
}

ControlPanelPresenter* MainWindow::controlPresenter()
{
    buildHiddenTabs();
    return m_controlPresenter;
}

DataLoggerPresenter* MainWindow::dataLoggerPresenter()
{
    buildHiddenTabs();
    return m_dataLoggerPresenter;
}

IVCurvePresenter* MainWindow::ivCurvePresenter()
{
    buildHiddenTabs();
    return m_ivCurvePresenter;
}

void MainWindow::initUI()
{
    qCInfo(lcMainWindow) << "Initialising UI";
    setWindowTitle(titleFor());
    setWindowIcon(icons::programIcon());
    setCentralWidget(m_mainView);
    setMenuBar(m_menuBarView);
    addToolBar(m_toolBarView);
    setStatusBar(m_statusBarView);
    setMinimumSize(minimumWindowSize);
    readWindowConfig();
}

void MainWindow::connectSignals()
{
    connect(m_menuBarPresenter, &MenuBarPresenter::new_window_signal, this, &MainWindow::new_window_requested);
    // Every top-level window, the other main windows too, gets its close event.
    connect(m_menuBarPresenter, &MenuBarPresenter::exit_signal, this, [] { QApplication::closeAllWindows(); });
    connect(m_menuBarPresenter, &MenuBarPresenter::update_signal, this, &MainWindow::checkForUpdates);
    connect(m_menuBarPresenter, &MenuBarPresenter::theme_signal, this, &MainWindow::toggleTheme);
    connect(m_menuBarPresenter, &MenuBarPresenter::search_signal, m_toolBarPresenter, &ToolBarPresenter::findDevices);
    connect(m_toolBarPresenter, &ToolBarPresenter::connect_signal, this, &MainWindow::connectToSmu);
    connect(m_toolBarPresenter, &ToolBarPresenter::disconnect_signal, this, &MainWindow::disconnectFromSmu);
    connect(m_toolBarPresenter, &ToolBarPresenter::reset_signal, &m_session, &models::UnitSession::requestReset);
    connect(m_toolBarPresenter, &ToolBarPresenter::fan_signal, m_controlPresenter, &ControlPanelPresenter::toggleFan);
    connect(m_toolBarPresenter, &ToolBarPresenter::led_signal, m_controlPresenter, &ControlPanelPresenter::toggleLed);
    connect(m_toolBarPresenter, &ToolBarPresenter::shutter_signal, m_controlPresenter,
            &ControlPanelPresenter::toggleShutter);
    connect(m_controlPresenter, &ControlPanelPresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_contextFiles, &RunContextFiles::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_menuBarPresenter, &MenuBarPresenter::context_files_signal, m_contextFiles, &RunContextFiles::setEnabled);
    connectSession();
}

void MainWindow::connectHiddenTabs()
{
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::error_signal, this, &MainWindow::showErrorDialog);
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::logging_signal, m_statusBarView,
            &StatusBarView::setLoggingStatus);
    connect(m_ivCurvePresenter, &IVCurvePresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_ivCurvePresenter, &IVCurvePresenter::error_signal, this, &MainWindow::showTraceback);
    // A sweep that takes the unit from the logger says so.
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::logging_signal, m_ivCurvePresenter,
            &IVCurvePresenter::setLogging);
    const models::UnitSession* session = &m_session;
    connect(session, &models::UnitSession::state_changed, m_dataLoggerPresenter, &DataLoggerPresenter::followSession);
    m_dataLoggerPresenter->followSession(m_session.state());
    connect(session, &models::UnitSession::data_signal, m_dataLoggerPresenter, &DataLoggerPresenter::logData);
}

void MainWindow::connectSession()
{
    const models::UnitSession* session = &m_session;
    // Every control follows the one state.
    connect(session, &models::UnitSession::state_changed, m_toolBarPresenter, &ToolBarPresenter::followSession);
    connect(session, &models::UnitSession::state_changed, m_menuBarPresenter, &MenuBarPresenter::followSession);
    connect(session, &models::UnitSession::state_changed, this, &MainWindow::followSessionState);
    // What a connection brings, in the order the bars show it.
    connect(session, &models::UnitSession::connected, this, [this](const models::SmuProperties& properties) {
        m_statusBarView->updatePermanentWidgets(properties.smu_info);
        m_toolBarPresenter->setStartUpProperties(properties.unit_settings);
        setWindowTitle(titleFor(m_unitName.isEmpty() ? m_unitAddress : m_unitName));
        if (m_session.smu()) {
            m_toolBarPresenter->showConnectedUnit(properties.smu_info.serial_number, m_session.smu()->address());
        }
    });
    // An opening that waited for the previous loop and failed: nobody uses the unit.
    connect(session, &models::UnitSession::connection_failed, this, [this] {
        if (!m_opening) {
            letUnitGo();
        }
    });
    // Whatever still used a unit let go has ended.
    connect(session, &models::UnitSession::loop_finished, this, &MainWindow::releaseLetGo);
    connect(session, &models::UnitSession::task_finished, this, &MainWindow::releaseLetGo);
    connect(session, &models::UnitSession::connection_failed, this, &MainWindow::showTraceback);
    connect(session, &models::UnitSession::connection_failed, m_toolBarPresenter, &ToolBarPresenter::failedToConnect);
    connect(session, &models::UnitSession::lost, m_toolBarPresenter, &ToolBarPresenter::findDevices);
    connect(session, &models::UnitSession::lost, this, &MainWindow::showTraceback);
}

QPoint MainWindow::centreWindow() const
{
    // The screen the window is on, less the task bars: a window centred on the first
    // screen's full area may open half under a panel or on the wrong monitor.
    const QSize hint = sizeHint();
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    return {area.x() + static_cast<int>(area.width() / 2.0 - hint.width() / 2.0),
            area.y() + static_cast<int>(area.height() / 2.0 - hint.height() / 2.0)};
}

void MainWindow::readWindowConfig()
{
    qCInfo(lcMainWindow) << "Loading configuration";
    m_settings.beginGroup(settingsGroup);
    const QVariant storedTheme = m_settings.value(QStringLiteral("theme"));
    m_theme = storedTheme.typeId() == QMetaType::QString ? storedTheme.toString() : QString();
    setTheme();

    if (util::storedInt(m_settings, QStringLiteral("maximised"), 1) != 0) {
        showMaximized();
    } else {
        const QVariant pos = m_settings.value(QStringLiteral("pos"));
        const QVariant geometry = m_settings.value(QStringLiteral("geometry"));
        const QRect centred(centreWindow(), this->geometry().size());
        const QRect stored(pos.typeId() == QMetaType::QPoint ? pos.toPoint() : centred.topLeft(),
                           geometry.typeId() == QMetaType::QRect ? geometry.toRect().size() : centred.size());
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens << screen->availableGeometry();
        }
        const QRect placed = placeWindow(stored, screens, centred, minimumSize());
        move(placed.topLeft());
        resize(placed.size());
        showNormal();
    }
    m_settings.endGroup();
    // The update check runs before the remaining settings are read.
    m_menuBarPresenter->readConfig(m_settings);
    m_contextFiles->setEnabled(m_menuBarPresenter->getWriteContextFiles());
    if (m_menuBarPresenter->getUpdateOnStartup()) {
        checkForUpdates();
    }
    for (ConfigurablePresenter* presenter : presenters()) {
        if (presenter != m_menuBarPresenter) {
            presenter->readConfig(m_settings);
        }
    }
    // The three tabs built after the first paint read theirs then ("Configuration loaded").
}

void MainWindow::writeWindowConfig()
{
    qCInfo(lcMainWindow) << "Writing configuration";
    m_settings.beginGroup(settingsGroup);
    m_settings.setValue(QStringLiteral("maximised"), isMaximized() ? 1 : 0);
    m_settings.setValue(QStringLiteral("pos"), pos());
    m_settings.setValue(QStringLiteral("geometry"), geometry());
    m_settings.setValue(QStringLiteral("theme"), m_theme);
    m_settings.endGroup();
    for (const ConfigurablePresenter* presenter : presenters()) {
        presenter->writeConfig(m_settings);
    }
    m_settings.sync();
    qCInfo(lcMainWindow) << "Configuration written";
}

std::vector<ConfigurablePresenter*> MainWindow::presenters() const
{
    std::vector<ConfigurablePresenter*> built{m_menuBarPresenter, m_toolBarPresenter, m_controlPresenter};
    if (hiddenTabsBuilt()) {
        const auto hidden = hiddenTabPresenters();
        built.insert(built.end(), hidden.begin(), hidden.end());
    }
    return built;
}

std::array<ConfigurablePresenter*, 3> MainWindow::hiddenTabPresenters() const
{
    return {m_dataPlotPresenter, m_dataLoggerPresenter, m_ivCurvePresenter};
}

void MainWindow::setTheme()
{
    qCInfo(lcMainWindow).noquote() << "Setting UI stylesheet to" << m_theme;
    if (m_theme != QLatin1String("light") && m_theme != QLatin1String("dark")) {
        m_theme = themeFromPalette(QApplication::palette());
    } else if (m_theme != installedTheme(application())) {
        // Only when it changes: installing the theme main() has installed already would give
        // every widget built since a new style, a fifth of the start-up for nothing.
        if (m_theme == QLatin1String("light")) {
            applyLightTheme(application());
        } else {
            applyDarkTheme(application());
        }
    }
    qCInfo(lcMainWindow) << "Updating icon and background colours";
    for (ConfigurablePresenter* presenter : presenters()) {
        presenter->updateTheme(m_theme);
    }
}

void MainWindow::toggleTheme()
{
    m_theme = m_theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
    qCInfo(lcMainWindow).noquote() << "Changing UI theme to" << m_theme;
    setTheme();
    emit theme_changed(m_theme);
}

void MainWindow::followTheme(const QString& theme)
{
    if (theme == m_theme) {
        return;
    }
    m_theme = theme;
    setTheme();
}

QString MainWindow::titleFor(const QString& unit_name)
{
    const QString title = util::AppInfo::windowTitle();
    return unit_name.isEmpty() ? title : title + QStringLiteral(" - ") + unit_name;
}

void MainWindow::checkForUpdates()
{
    if (m_updateCheck == nullptr) {
        m_updateCheck = new UpdateCheck(UpdateChecker(QUrl(m_addresses.remote_update_url)), *m_statusBarView, this);
    }
    if (!m_updateCheck->start()) {
        qCInfo(lcMainWindow) << "An update check is already under way";
    }
}

void MainWindow::showErrorDialog(const QString& errorTitle, const QString& message)
{
    m_mainView->showErrorDialog(errorTitle, message);
}

void MainWindow::showTraceback(const util::ErrorInfo& error)
{
    m_mainView->showErrorDialog(error.title, error.message, error.trace);
}

bool MainWindow::confirmCloseWhileRunning()
{
    QMessageBox question(QMessageBox::Question, tr("Close?"), tr("Source Measure Unit is still running, close anyway?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    m_closeQuestion = &question;
    const int answer = question.exec();
    m_closeQuestion = nullptr;
    return answer == QMessageBox::Yes || m_terminating;
}

void MainWindow::closeWithoutAsking()
{
    m_terminating = true;
    if (m_closeQuestion) {
        // The close the user began goes ahead: a second close() from inside it would be
        // ignored, and the program would measure on with the question open.
        m_closeQuestion->done(QMessageBox::Yes);
        return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    using State = models::UnitSession::State;
    const State state = m_session.state();
    const bool running = m_threadPool.activeThreadCount() > 0 || state == State::Measuring ||
                         state == State::Resetting || state == State::Sweeping;
    if (running && !m_terminating && !confirmCloseWhileRunning()) {
        event->ignore();
        return;
    }
    if (!m_lastWindowCheck || m_lastWindowCheck()) {
        writeWindowConfig();
    } else {
        // Every window started from the stored settings; the last one to close keeps its own.
        qCInfo(lcMainWindow) << "Another window is still open: the settings are left for the last to write";
    }
    // A sweep with a long settle time would hold the window for hours: asked to stop, it
    // switches the channels off within one settle check; a reset's wait is cut short. A
    // unit that no longer answers is not waited for beyond the bound.
    const QStringList mayBeOn = m_session.shutDown(CLOSE_BOUND_MS);
    m_menuBarPresenter->closeChildWindows();
    if (!mayBeOn.isEmpty()) {
        reportOutputsMayBeOn(mayBeOn);
    }
    event->accept();
}

void MainWindow::reportOutputsMayBeOn(const QStringList& channels)
{
    QStringList names;
    for (const QString& channel : channels) {
        names << (channel.startsWith(QLatin1String("smu")) ? tr("SMU %1") : tr("Vsense %1")).arg(channel.back());
    }
    const QString text = tr("The unit did not confirm that %1 switched off. Check the unit before touching the "
                            "device under test.")
                             .arg(names.join(QStringLiteral(", ")));
    qCCritical(lcMainWindow).noquote() << text;
    if (!m_terminating) {
        QMessageBox::warning(this, tr("Outputs May Be On"), text);
    }
}

void MainWindow::connectToSmu(const QString& address)
{
    // Every tab follows the unit from its first moment on.
    buildHiddenTabs();
    // A unit this window has just let go is still its own while the old loop ends.
    m_letGo.removeAll(address);
    if (!m_claims.claim(address, this)) {
        // A second session on the unit would interleave its commands with the other's.
        const QString name = m_toolBarPresenter->listedName(address);
        m_statusBarView->showMessage(tr("%1 is in use in another window.").arg(name.isEmpty() ? address : name));
        m_toolBarPresenter->followSession(m_session.state());
        return;
    }
    const QString previous = std::exchange(m_unitAddress, address);
    const QString previousName = std::exchange(m_unitName, m_toolBarPresenter->listedName(address));
    bool opened = false;
    std::exception_ptr failure;
    // The session may pass through Closed while it opens: that lets go of nothing.
    m_opening = true;
    try {
        opened = m_session.connectTo(address);
    } catch (...) {
        failure = std::current_exception();
    }
    m_opening = false;
    if (!opened) {
        // Refused or failed: the session goes on with whatever unit it had.
        if (address != previous) {
            m_claims.release(address, this);
        }
        m_unitAddress = previous;
        m_unitName = previousName;
        if (m_session.state() == models::UnitSession::State::Closed) {
            letUnitGo();
        }
    } else if (!previous.isEmpty() && previous != address) {
        m_letGo << previous;
        releaseLetGo();
    }
    if (failure) {
        // Handed to the unhandled-error report here: rethrown, it would unwind through
        // Qt's signal frames. The bar must not stay half connected either way.
        m_toolBarPresenter->failedToConnect();
        reportUnhandled(failure);
    }
}

void MainWindow::followSessionState(models::UnitSession::State state)
{
    if (state != models::UnitSession::State::Closed) {
        return;
    }
    setWindowTitle(titleFor());
    if (!m_opening) {
        letUnitGo();
    }
}

void MainWindow::letUnitGo()
{
    if (!m_unitAddress.isEmpty() && !m_letGo.contains(m_unitAddress)) {
        m_letGo << m_unitAddress;
    }
    m_unitAddress.clear();
    m_unitName.clear();
    releaseLetGo();
}

void MainWindow::releaseLetGo()
{
    if (m_letGo.isEmpty()) {
        m_letGoCheck->stop();
        return;
    }
    if (m_session.busy()) {
        // A sweep or a reset that was let go still switches off or waits: the unit is ours
        // until it has returned. The session says nothing when a reset's task returns, so
        // this looks again now and then.
        if (!m_letGoCheck->isActive()) {
            m_letGoCheck->start();
        }
        return;
    }
    m_letGoCheck->stop();
    for (const QString& address : std::exchange(m_letGo, {})) {
        m_claims.release(address, this);
    }
}

void MainWindow::reportUnhandled(std::exception_ptr failure)
{
    if (m_reportUnhandled) {
        m_reportUnhandled(failure);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        logTraceback(caught);
    } catch (...) {
        qCCritical(lcMainWindow) << "An unknown failure while connecting";
    }
}

void MainWindow::disconnectFromSmu()
{
    m_session.close();
}

void MainWindow::logTraceback(const std::exception& failure)
{
    util::logTraceback(lcMainWindow(), failure);
}
