#include "gui/MainWindow.h"

#include "KelvraWidgets/Themes.h"
#include "gui/ThemeChoice.h"
#include "util/AppInfo.h"
#include "views/MainView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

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

MainWindow::MainWindow(QSettings& settings, QWidget* parent)
    : QMainWindow(parent), main_view(new MainView), m_settings(settings)
{
    connectSignals();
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
    setMinimumSize(minimumWindowSize);
    readWindowConfig();
}

void MainWindow::connectSignals() {}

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
    const auto answer = QMessageBox::question(this, tr("Close?"), tr("Source Measure Unit is still running, close anyway?"),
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
        thread_pool.waitForDone();
    } else {
        writeWindowConfig();
    }
    event->accept();
}
