#include "gui/MainWindow.h"

#include "KelvraWidgets/Themes.h"
#include "gui/ThemeChoice.h"
#include "gui/UpdateCheck.h"
#include "gui/WindowPlacement.h"
#include "models/KelvraSMU.h"
#include "presenters/ControlPanelPresenter.h"
#include "presenters/DataLoggerPresenter.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/IVCurvePresenter.h"
#include "presenters/LicenseFile.h"
#include "presenters/MenuBarPresenter.h"
#include "presenters/ToolBarPresenter.h"
#include "util/AppInfo.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "vantorix/PortPermissionError.h"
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
#include <QUrl>

#include <exception>

Q_LOGGING_CATEGORY(lcMainWindow, "gui.MainWindow")

namespace {

const QString settingsGroup = QStringLiteral("gui.MainWindow");
constexpr QSize minimumWindowSize(1075, 750);

QApplication& application()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// A unit-wide switch as a request. It acts on the unit connected when the user clicked,
// even if it waits for the loop while another connection begins.
models::PendingCall unitSwitch(const QString& key, void (models::KelvraSMU::*setter)(bool),
                               const std::shared_ptr<models::KelvraSMU>& unit, bool value)
{
    return {key, [unit, setter, value] { (unit.get()->*setter)(value); }, true};
}

// A stored value of the wrong type reads as absent: the store may hold anything.
int storedInt(const QSettings& settings, const QString& key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

MainWindow::MainWindow(QSettings& settings, const finder::KelvraDeviceFinder& finder, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_addresses(util::WebAddresses::load(settings)),
      m_mainView(new MainView(this)), m_menuBarView(new MenuBarView(this)),
      m_menuBarPresenter(new MenuBarPresenter(m_menuBarView, QUrl(m_addresses.manual_page), LicenseFile::read(), this)),
      m_toolBarView(new ToolBarView(this)), m_toolBarPresenter(new ToolBarPresenter(m_toolBarView, finder, this)),
      m_statusBarView(new StatusBarView(this, StatusBarView::CLEAR_DELAY, m_addresses.download_page)),
      m_session(m_threadPool), m_controlPresenter(new ControlPanelPresenter(m_mainView->control_panel_view,
                                                                            m_mainView->plot_view, m_session, this)),
      m_dataLoggerPresenter(new DataLoggerPresenter(m_mainView->data_logger_view, settings, this)),
      m_ivCurvePresenter(new IVCurvePresenter(m_mainView->iv_curve_view, m_session, settings, this))
{
    connectSignals();
    // The search runs on a worker: the window shows at once and fills the list when done.
    m_toolBarPresenter->findDevices();
    initUI();
}

MainWindow::~MainWindow()
{
    // Gone without being closed (a quit from elsewhere): a loop measures for as long as a
    // channel is on and a sweep may settle for hours, so both are ended as closing ends
    // them, or the wait would never return.
    m_ivCurvePresenter->stopMeasurementAndWait(-1);
    if (m_controlPresenter->running()) {
        m_controlPresenter->startDisconnect();
    }
    m_threadPool.waitForDone();
}

void MainWindow::initUI()
{
    qCInfo(lcMainWindow) << "Initialising UI";
    m_title = util::AppInfo::windowTitle();
    setWindowTitle(m_title);
    setWindowIcon(QIcon(QStringLiteral(":/kelvra-icon")));
    setCentralWidget(m_mainView);
    setMenuBar(m_menuBarView);
    addToolBar(m_toolBarView);
    setStatusBar(m_statusBarView);
    setMinimumSize(minimumWindowSize);
    readWindowConfig();
}

void MainWindow::connectSignals()
{
    // Every top-level window gets its close event; this one asks first while a task runs.
    connect(m_menuBarPresenter, &MenuBarPresenter::exit_signal, this, [] { QApplication::closeAllWindows(); });
    connect(m_menuBarPresenter, &MenuBarPresenter::update_signal, this, &MainWindow::checkForUpdates);
    connect(m_menuBarPresenter, &MenuBarPresenter::theme_signal, this, &MainWindow::toggleTheme);
    connect(m_menuBarPresenter, &MenuBarPresenter::search_signal, m_toolBarPresenter, &ToolBarPresenter::findDevices);
    connect(m_toolBarPresenter, &ToolBarPresenter::connect_signal, this, &MainWindow::connectToSmu);
    connect(m_toolBarPresenter, &ToolBarPresenter::disconnect_signal, this, &MainWindow::disconnectFromSmu);
    connect(m_toolBarPresenter, &ToolBarPresenter::fan_signal, this, &MainWindow::toggleFan);
    connect(m_toolBarPresenter, &ToolBarPresenter::led_signal, this, &MainWindow::toggleLed);
    connect(m_toolBarPresenter, &ToolBarPresenter::reset_signal, m_controlPresenter,
            &ControlPanelPresenter::startReset);
    connect(m_toolBarPresenter, &ToolBarPresenter::shutter_signal, this, &MainWindow::toggleShutter);
    connect(m_controlPresenter, &ControlPanelPresenter::comm_error_signal, this, &MainWindow::communicationError);
    connect(m_controlPresenter, &ControlPanelPresenter::data_signal, m_dataLoggerPresenter,
            &DataLoggerPresenter::logData);
    connect(m_controlPresenter, &ControlPanelPresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_controlPresenter, &ControlPanelPresenter::reset_signal, this, &MainWindow::connectToSmu);
    connect(m_controlPresenter, &ControlPanelPresenter::reset_error_signal, this, &MainWindow::resetError);
    connect(m_controlPresenter, &ControlPanelPresenter::running_signal, m_dataLoggerPresenter,
            &DataLoggerPresenter::setMeasurementRunning);
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::error_signal, this, &MainWindow::showErrorDialog);
    connect(m_dataLoggerPresenter, &DataLoggerPresenter::logging_signal, m_statusBarView,
            &StatusBarView::setLoggingStatus);
    connect(m_ivCurvePresenter, &IVCurvePresenter::message_signal, m_statusBarView, &StatusBarView::showMessage);
    connect(m_ivCurvePresenter, &IVCurvePresenter::started_signal, this, &MainWindow::startIvMeasurement);
    connect(m_ivCurvePresenter, &IVCurvePresenter::finished_signal, this, &MainWindow::ivMeasurementFinished);
    connect(m_ivCurvePresenter, &IVCurvePresenter::error_signal, this, &MainWindow::showTraceback);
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

    if (storedInt(m_settings, QStringLiteral("maximised"), 1) != 0) {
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
    if (m_menuBarPresenter->readMenuConfig(m_settings)) {
        checkForUpdates();
    }
    m_controlPresenter->data_plot_presenter->readPlotConfig(m_settings);
    m_dataLoggerPresenter->readLogConfig();
    m_ivCurvePresenter->readIVConfig();
    qCInfo(lcMainWindow) << "Configuration loaded";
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
    m_menuBarPresenter->writeMenuConfig(m_settings);
    m_controlPresenter->data_plot_presenter->writePlotConfig(m_settings);
    m_dataLoggerPresenter->writeLogConfig();
    m_ivCurvePresenter->writeIVConfig();
    m_settings.sync();
    qCInfo(lcMainWindow) << "Configuration written";
}

void MainWindow::setTheme()
{
    qCInfo(lcMainWindow).noquote() << "Setting UI stylesheet to" << m_theme;
    if (m_theme == QLatin1String("light")) {
        applyLightTheme(application());
    } else if (m_theme == QLatin1String("dark")) {
        applyDarkTheme(application());
    } else {
        m_theme = themeFromPalette(QApplication::palette());
    }
    qCInfo(lcMainWindow) << "Updating icon and background colours";
    m_menuBarPresenter->updateTheme(m_theme);
    m_toolBarPresenter->updateTheme();
    m_controlPresenter->updateTheme(m_theme);
    m_dataLoggerPresenter->updateTheme();
    m_ivCurvePresenter->updateTheme(m_theme);
}

void MainWindow::toggleTheme()
{
    m_theme = m_theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
    qCInfo(lcMainWindow).noquote() << "Changing UI theme to" << m_theme;
    setTheme();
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
    const auto answer =
        QMessageBox::question(this, tr("Close?"), tr("Source Measure Unit is still running, close anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_threadPool.activeThreadCount() > 0) {
        if (!confirmCloseWhileRunning()) {
            event->ignore();
            return;
        }
        writeWindowConfig();
        // A sweep with a long settle time would hold the window for hours: asked to stop,
        // it switches the channels off within one settle check.
        m_ivCurvePresenter->stopMeasurementAndWait(-1);
        disconnectFromSmu();
        m_threadPool.waitForDone();
    } else {
        writeWindowConfig();
    }
    m_menuBarPresenter->closeChildWindows();
    event->accept();
}

void MainWindow::connectToSmu(const QString& address)
{
    std::shared_ptr<models::KelvraSMU> unit;
    models::SmuProperties properties;
    try {
        unit = std::make_shared<models::KelvraSMU>(address);
        properties = unit->getProperties();
    } catch (const util::CommunicationError& failure) {
        // A unit gone between the search and now is as unreachable as one never there.
        // A port this user may not open gets what to do about it as the box's details.
        const QString hint = vantorix::PortPermissionError::hintOf(failure);
        m_mainView->showErrorDialog(tr("Connection Error"),
                                    tr("The SMU could not be found. Please check the connection and try again."),
                                    hint.isEmpty() ? QStringList{} : hint.split(QLatin1Char('\n')));
        logTraceback(failure);
        m_toolBarPresenter->failedToConnect();
        return;
    } catch (...) {
        // Handed to the unhandled-error report here: rethrown, it would unwind through
        // Qt's signal frames. The bar must not stay half connected either way.
        const std::exception_ptr failure = std::current_exception();
        m_toolBarPresenter->failedToConnect();
        reportUnhandled(failure);
        return;
    }
    m_smu = unit;
    m_session.open(m_smu);
    m_statusBarView->updatePermanentWidgets(properties.smu_info);
    m_toolBarPresenter->setStartUpProperties(properties.unit_settings);
    m_menuBarPresenter->smuConnected(true);
    m_controlPresenter->connectToSmu(m_smu, properties);
    m_ivCurvePresenter->connectToSmu(m_smu);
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
    m_controlPresenter->startDisconnect();
    m_ivCurvePresenter->disconnectFromSmu();
    m_menuBarPresenter->smuConnected(false);
}

void MainWindow::toggleFan(bool state)
{
    m_controlPresenter->changeSetting(
        unitSwitch(QStringLiteral("unit.fan_mode"), &models::KelvraSMU::setFanMode, m_smu, state));
}

void MainWindow::toggleLed(bool state)
{
    // LEDs lit means the unit's dark mode is off.
    m_controlPresenter->changeSetting(
        unitSwitch(QStringLiteral("unit.dark_mode"), &models::KelvraSMU::setDarkMode, m_smu, !state));
}

void MainWindow::toggleShutter(bool state)
{
    m_controlPresenter->changeSetting(
        unitSwitch(QStringLiteral("unit.shutter"), &models::KelvraSMU::setShutter, m_smu, state));
}

void MainWindow::communicationError()
{
    m_toolBarPresenter->disconnectFromSmu();
    m_toolBarPresenter->findDevices();
    showErrorDialog(tr("Communication Error"),
                    tr("The connection to the SMU has been lost. Please check the connection and try again."));
}

void MainWindow::resetError()
{
    m_toolBarPresenter->setEnabled(true);
    communicationError();
}

void MainWindow::startIvMeasurement()
{
    m_toolBarPresenter->setEnabled(false);
    m_controlPresenter->startDisconnect();
    m_dataLoggerPresenter->setLogData(false);
    m_dataLoggerPresenter->setEnabled(false);
    // The loop finishes its last pass and switches the channels off before the sweep
    // takes the unit; its signals are delivered after the wait.
    m_threadPool.waitForDone();
    m_ivCurvePresenter->startMeasurement();
}

void MainWindow::ivMeasurementFinished()
{
    m_toolBarPresenter->setEnabled(true);
    m_controlPresenter->reconnectToSmu();
    m_dataLoggerPresenter->setEnabled(true);
}

void MainWindow::logTraceback(const std::exception& failure)
{
    util::logTraceback(lcMainWindow(), failure);
}
