#include "gui/MainWindow.h"

#include "KelvraWidgets/Themes.h"
#include "gui/ThemeChoice.h"
#include "models/KelvraSMU.h"
#include "presenters/ToolBarPresenter.h"
#include "presenters/UnitControlPresenter.h"
#include "util/AppInfo.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "views/MainView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include <exception>

Q_LOGGING_CATEGORY(lcMainWindow, "gui.MainWindow")

namespace {

const QString settingsGroup = QStringLiteral("gui.MainWindow");
constexpr QSize minimumWindowSize(1075, 750);

QApplication& application()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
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
    : QMainWindow(parent), main_view(new MainView(this)), tool_bar_view(new ToolBarView(this)),
      tool_bar_presenter(new ToolBarPresenter(tool_bar_view, finder, this)), status_bar_view(new StatusBarView(this)),
      unit_control_presenter(new UnitControlPresenter(thread_pool, this)), m_settings(settings)
{
    connectSignals();
    // Runs while only the splash screen is visible.
    tool_bar_presenter->findDevices();
    initUI();
}

MainWindow::~MainWindow()
{
    thread_pool.waitForDone();
}

void MainWindow::initUI()
{
    qCInfo(lcMainWindow) << "Initialising UI";
    title = util::AppInfo::windowTitle();
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/kelvra-icon")));
    setCentralWidget(main_view);
    addToolBar(tool_bar_view);
    setStatusBar(status_bar_view);
    setMinimumSize(minimumWindowSize);
    readWindowConfig();
}

void MainWindow::connectSignals()
{
    connect(tool_bar_presenter, &ToolBarPresenter::connect_signal, this, &MainWindow::connectToSmu);
    connect(tool_bar_presenter, &ToolBarPresenter::disconnect_signal, this, &MainWindow::disconnectFromSmu);
    connect(tool_bar_presenter, &ToolBarPresenter::fan_signal, this, &MainWindow::toggleFan);
    connect(tool_bar_presenter, &ToolBarPresenter::led_signal, this, &MainWindow::toggleLed);
    connect(tool_bar_presenter, &ToolBarPresenter::reset_signal, this, &MainWindow::resetSmu);
    connect(tool_bar_presenter, &ToolBarPresenter::shutter_signal, this, &MainWindow::toggleShutter);
    connect(unit_control_presenter, &UnitControlPresenter::comm_error_signal, this, &MainWindow::communicationError);
    connect(unit_control_presenter, &UnitControlPresenter::reset_signal, this, &MainWindow::connectToSmu);
    connect(unit_control_presenter, &UnitControlPresenter::reset_error_signal, this, &MainWindow::resetError);
}

QPoint MainWindow::centreWindow() const
{
    const QSize hint = sizeHint();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {static_cast<int>(screen.width() / 2.0 - hint.width() / 2.0),
            static_cast<int>(screen.height() / 2.0 - hint.height() / 2.0)};
}

void MainWindow::readWindowConfig()
{
    qCInfo(lcMainWindow) << "Loading configuration";
    m_settings.beginGroup(settingsGroup);
    const QVariant storedTheme = m_settings.value(QStringLiteral("theme"));
    theme = storedTheme.typeId() == QMetaType::QString ? storedTheme.toString() : QString();
    setTheme();

    if (storedInt(m_settings, QStringLiteral("maximised"), 1) != 0) {
        showMaximized();
    } else {
        const QVariant pos = m_settings.value(QStringLiteral("pos"));
        const QVariant geometry = m_settings.value(QStringLiteral("geometry"));
        move(pos.typeId() == QMetaType::QPoint ? pos.toPoint() : centreWindow());
        resize(geometry.typeId() == QMetaType::QRect ? geometry.toRect().size() : this->geometry().size());
        showNormal();
    }
    m_settings.endGroup();
    qCInfo(lcMainWindow) << "Configuration loaded";
}

void MainWindow::writeWindowConfig()
{
    qCInfo(lcMainWindow) << "Writing configuration";
    m_settings.beginGroup(settingsGroup);
    m_settings.setValue(QStringLiteral("maximised"), isMaximized() ? 1 : 0);
    m_settings.setValue(QStringLiteral("pos"), pos());
    m_settings.setValue(QStringLiteral("geometry"), geometry());
    m_settings.setValue(QStringLiteral("theme"), theme);
    m_settings.endGroup();
    m_settings.sync();
    qCInfo(lcMainWindow) << "Configuration written";
}

void MainWindow::setTheme()
{
    qCInfo(lcMainWindow).noquote() << "Setting UI stylesheet to" << theme;
    if (theme == QLatin1String("light")) {
        applyLightTheme(application());
    } else if (theme == QLatin1String("dark")) {
        applyDarkTheme(application());
    } else {
        theme = themeFromPalette(QApplication::palette());
    }
    qCInfo(lcMainWindow) << "Updating icon and background colours";
    tool_bar_presenter->updateTheme();
}

void MainWindow::toggleTheme()
{
    theme = theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
    qCInfo(lcMainWindow).noquote() << "Changing UI theme to" << theme;
    setTheme();
}

void MainWindow::showErrorDialog(const QString& errorTitle, const QString& message)
{
    main_view->showErrorDialog(errorTitle, message);
}

void MainWindow::showTraceback(const util::ErrorInfo& error)
{
    main_view->showErrorDialog(error.title, error.message, error.trace);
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
    if (thread_pool.activeThreadCount() > 0) {
        if (!confirmCloseWhileRunning()) {
            event->ignore();
            return;
        }
        writeWindowConfig();
        disconnectFromSmu();
        thread_pool.waitForDone();
    } else {
        writeWindowConfig();
    }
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
        showErrorDialog(tr("Connection Error"),
                        tr("The SMU could not be found. Please check the connection and try again."));
        logTraceback(failure);
        tool_bar_presenter->failedToConnect();
        return;
    } catch (...) {
        // Reported by the unhandled-error handler; the bar must not stay half connected.
        const std::exception_ptr failure = std::current_exception();
        tool_bar_presenter->failedToConnect();
        std::rethrow_exception(failure);
    }
    smu = unit;
    status_bar_view->updatePermanentWidgets(properties.smu_info);
    tool_bar_presenter->setStartUpProperties(properties.unit_settings);
    unit_control_presenter->connectToSmu(smu);
}

void MainWindow::disconnectFromSmu()
{
    unit_control_presenter->startDisconnect();
}

void MainWindow::resetSmu()
{
    unit_control_presenter->startReset();
}

void MainWindow::toggleFan(bool state)
{
    unit_control_presenter->changeSetting([state](models::KelvraSMU& unit) { unit.setFanMode(state); });
}

void MainWindow::toggleLed(bool state)
{
    // LEDs lit means the unit's dark mode is off.
    unit_control_presenter->changeSetting([state](models::KelvraSMU& unit) { unit.setDarkMode(!state); });
}

void MainWindow::toggleShutter(bool state)
{
    unit_control_presenter->changeSetting([state](models::KelvraSMU& unit) { unit.setShutter(state); });
}

void MainWindow::communicationError()
{
    tool_bar_presenter->disconnectFromSmu();
    tool_bar_presenter->findDevices();
    showErrorDialog(tr("Communication Error"),
                    tr("The connection to the SMU has been lost. Please check the connection and try again."));
}

void MainWindow::resetError()
{
    tool_bar_presenter->setEnabled(true);
    communicationError();
}

void MainWindow::logTraceback(const std::exception& failure)
{
    util::logTraceback(lcMainWindow(), failure);
}
