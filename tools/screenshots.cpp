// Takes the pictures in docs/screenshots: the real main window, connected to a unit (the
// simulated one in practice), with every channel measuring, a logger running and a sweep
// done, each tab in both themes; the IV tab also with a logarithmic current axis; the File
// and Help menus open, the About and License windows. Run it through scripts/screenshots,
// which starts the unit and a display. With --families it takes the IV tab's families of
// curves instead, from a unit with a transistor across its channels (drain on SMU 1, gate
// on SMU 2).

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "gui/MainWindow.h"
#include "models/data_models/IVCurveSettings.h"
#include "presenters/IVCurvePresenter.h"
#include "presenters/MenuBarPresenter.h"
#include "presenters/ToolBarPresenter.h"
#include "util/AppInfo.h"
#include "views/AboutView.h"
#include "views/LicenseView.h"
#include "views/MainView.h"
#include "views/MenuBarView.h"
#include "views/ToolBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_logger/LoggerSaveView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSelectionView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(MainWindow& window, int tab, const QString& path)
{
    window.mainView()->setCurrentIndex(tab);
    // Two frames: the tab's plots redraw at display rate once they are shown.
    runEventsFor(100);
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

bool saveImage(const QImage& image, const QString& path)
{
    const bool saved = image.save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

// The menu bar with one of its menus open below its title, as one picture.
QImage menuPicture(MenuBarView* bar, QMenu* menu)
{
    QAction* title = menu->menuAction();
    const QRect titleRect = bar->actionGeometry(title);
    bar->setActiveAction(title);
    menu->popup(bar->mapToGlobal(titleRect.bottomLeft()));
    runEventsFor(100);
    const QPixmap barPixmap = bar->grab();
    const QPixmap menuPixmap = menu->grab();
    QImage picture(QSize(std::max(barPixmap.width(), titleRect.left() + menuPixmap.width()),
                         barPixmap.height() + menuPixmap.height()),
                   QImage::Format_ARGB32);
    picture.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, barPixmap);
    painter.drawPixmap(titleRect.left(), barPixmap.height(), menuPixmap);
    painter.end();
    menu->hide();
    return picture;
}

// The two menus, the About window and the License window in the window's current theme.
bool saveMenus(MainWindow& window, const QDir& out, const QString& theme)
{
    bool saved = saveImage(menuPicture(window.menuBarView(), window.menuBarView()->file_menu),
                           out.filePath(QStringLiteral("menu-file-%1.png").arg(theme)));
    saved &= saveImage(menuPicture(window.menuBarView(), window.menuBarView()->help_menu),
                       out.filePath(QStringLiteral("menu-help-%1.png").arg(theme)));
    MenuBarPresenter* menus = window.menuBarPresenter();
    menus->showAbout();
    runEventsFor(200);
    saved &= saveImage(menus->about_view->grab().toImage(), out.filePath(QStringLiteral("about-%1.png").arg(theme)));
    menus->showLicense();
    runEventsFor(200);
    saved &=
        saveImage(menus->license_view->grab().toImage(), out.filePath(QStringLiteral("license-%1.png").arg(theme)));
    menus->closeChildWindows();
    return saved;
}

void setTheme(MainWindow& window, const char* theme)
{
    if (window.theme() != QLatin1String(theme)) {
        window.toggleTheme();
    }
}

// Runs one sweep or family from the IV tab as the user would; false when it did not end.
bool runSweep(MainWindow& window, const models::IVCurveSettings& sweep)
{
    IVCurveView* iv = window.mainView()->ivCurveView();
    QSignalSpy finished(window.ivCurvePresenter(), &IVCurvePresenter::finished_signal);
    iv->iv_curve_control->setting_view->setSettings(sweep);
    // The source and the label are chosen anew for every sweep, not part of the stored settings.
    iv->iv_curve_control->setting_view->voltage_source_box->setCurrentIndex(sweep.voltage_source - 1);
    iv->iv_curve_control->setting_view->label_line_edit->setText(sweep.plot_label);
    iv->iv_curve_control->button_view->start_button->click();
    if (!finished.wait(120000)) {
        std::fputs("The sweep did not finish\n", stderr);
        return false;
    }
    return true;
}

// Output curves (drain swept, gate stepped) on a linear axis, then transfer curves (gate
// swept, drain stepped, the drain current recorded as the secondary current) on Log |I|.
int takeFamilies(MainWindow& window, const QDir& out)
{
    IVCurveView* iv = window.mainView()->ivCurveView();
    window.mainView()->setCurrentIndex(3);
    bool saved = true;
    models::IVCurveSettings output;
    output.voltage_source = 1;
    output.osr = 1;
    output.start_voltage = 0.0;
    output.end_voltage = 5.0;
    output.step_voltage = 0.1;
    output.step_secondary = true;
    output.secondary_start = 1.5;
    output.secondary_end = 3.0;
    output.secondary_step = 0.5;
    output.plot_label = QStringLiteral("Output");
    if (!runSweep(window, output)) {
        return 1;
    }
    for (const char* theme : {"dark", "light"}) {
        setTheme(window, theme);
        saved &= save(window, 3, out.filePath(QStringLiteral("iv-output-family-%1.png").arg(theme)));
    }

    // The output family goes; the transfer family has the plot to itself.
    iv->iv_curve_control->utility_view->delete_button->click();
    if (auto* dialog = iv->findChild<IVCurveSelectionView*>()) {
        dialog->select_all_button->click();
        dialog->accept_button->click();
    }
    models::IVCurveSettings transfer = output;
    transfer.voltage_source = 2;
    transfer.start_voltage = 0.0;
    transfer.end_voltage = 3.0;
    transfer.step_voltage = 0.05;
    transfer.secondary_start = 0.1;
    transfer.secondary_end = 1.1;
    transfer.secondary_step = 0.5;
    transfer.record_secondary = true;
    transfer.plot_label = QStringLiteral("Transfer");
    if (!runSweep(window, transfer)) {
        return 1;
    }
    iv->iv_curve_plot->setLogCurrent(true);
    for (const char* theme : {"dark", "light"}) {
        setTheme(window, theme);
        saved &= save(window, 3, out.filePath(QStringLiteral("iv-transfer-family-%1.png").arg(theme)));
    }
    window.disconnectFromSmu();
    window.threadPool().waitForDone();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(util::AppInfo::ORGANISATION));
    QApplication::setApplicationName(QString::fromLatin1(util::AppInfo::APPLICATION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    addOpenSans();

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("address"), QStringLiteral("The unit's address."), QStringLiteral("A")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("families"), QStringLiteral("Only the IV tab's families of curves, from a unit "
                                                                 "with a transistor across its channels.")});
    parser.addHelpOption();
    parser.process(app);
    const QString address = parser.value(QStringLiteral("address"));
    const QDir out(parser.value(QStringLiteral("out")));
    if (address.isEmpty() || !out.exists()) {
        std::fputs("quillon-screenshots --address A --out DIR (an existing folder)\n", stderr);
        return 2;
    }

    // A settings store of its own: the pictures never depend on the user's.
    QTemporaryDir store;
    QSettings settings(store.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("gui.MainWindow/maximised"), 0);
    settings.setValue(QStringLiteral("gui.MainWindow/pos"), QPoint(0, 0));
    settings.setValue(QStringLiteral("gui.MainWindow/geometry"), QRect(0, 0, 1280, 820));
    settings.setValue(QStringLiteral("gui.MainWindow/theme"), QStringLiteral("dark"));

    finder::FinderSettings discovery;
    discovery.discovery_addresses = {address};
    const finder::KelvraDeviceFinder deviceFinder(discovery, [] { return QList<finder::SerialPortEntry>{}; });
    MainWindow window(settings, deviceFinder);
    // The first search runs on a worker: connect once it has listed the unit.
    if (window.toolBarPresenter()->searching()) {
        QSignalSpy searched(window.toolBarPresenter(), &ToolBarPresenter::search_finished);
        searched.wait(10000);
    }
    window.toolBarView()->connect_action->trigger();
    if (!window.session().smu()) {
        std::fprintf(stderr, "No unit at %s\n", qPrintable(address));
        return 1;
    }

    if (parser.isSet(QStringLiteral("families"))) {
        return takeFamilies(window, out);
    }

    // Every channel on, at voltages that make distinct curves.
    ControlPanelView* panel = window.mainView()->control_panel_view;
    panel->smu_1_view->voltage_spinbox->setValue(0.8);
    panel->smu_2_view->voltage_spinbox->setValue(-0.8);
    for (QAbstractButton* power : {static_cast<QAbstractButton*>(panel->smu_1_view->power_button),
                                   static_cast<QAbstractButton*>(panel->smu_2_view->power_button),
                                   static_cast<QAbstractButton*>(panel->vsense_1_view->power_button),
                                   static_cast<QAbstractButton*>(panel->vsense_2_view->power_button)}) {
        power->click();
        runEventsFor(200);
    }
    // An hour's logging, streamed to a file of its own: the countdown and the file fields show.
    QTemporaryDir logDirectory;
    DataLoggerView* logger = window.mainView()->dataLoggerView();
    logger->logger_control->stop_spinbox->hour_spinbox->setValue(1);
    logger->save_control->directory_edit->setText(logDirectory.path());
    logger->save_control->file_name_edit->setText(QStringLiteral("diode-warm-up"));
    logger->save_control->save_confirm_toggle->click();
    logger->logger_control->log_toggle->click();
    // Steps while measuring, so that the curves are not flat lines.
    for (double volts : {0.82, 0.88, 0.84, 0.9, 0.86}) {
        runEventsFor(600);
        panel->smu_1_view->voltage_spinbox->setValue(volts);
    }
    runEventsFor(1500);

    bool saved = true;
    for (const char* theme : {"dark", "light"}) {
        if (window.theme() != QLatin1String(theme)) {
            window.toggleTheme();
        }
        saved &= save(window, 0, out.filePath(QStringLiteral("front-panel-%1.png").arg(theme)));
        saved &= save(window, 1, out.filePath(QStringLiteral("data-plot-%1.png").arg(theme)));
        saved &= save(window, 2, out.filePath(QStringLiteral("data-logger-%1.png").arg(theme)));
    }

    // A diode on SMU 1, then a resistor on SMU 2 swept there and back.
    IVCurveView* iv = window.mainView()->ivCurveView();
    window.mainView()->setCurrentIndex(3);
    QSignalSpy finished(window.ivCurvePresenter(), &IVCurvePresenter::finished_signal);
    for (const bool diode : {true, false}) {
        models::IVCurveSettings sweep;
        sweep.voltage_source = diode ? 1 : 2;
        sweep.current_range = 0;
        sweep.osr = 1;
        sweep.start_voltage = diode ? 0.0 : -1.0;
        sweep.end_voltage = 1.0;
        sweep.step_voltage = diode ? 0.02 : 0.1;
        sweep.hysteresis = !diode;
        iv->iv_curve_control->setting_view->setSettings(sweep);
        // The source is chosen anew for every sweep, not part of the stored settings.
        iv->iv_curve_control->setting_view->voltage_source_box->setCurrentIndex(sweep.voltage_source - 1);
        iv->iv_curve_control->setting_view->label_line_edit->setText(diode ? QStringLiteral("Diode")
                                                                           : QStringLiteral("2.2 kΩ"));
        iv->iv_curve_control->button_view->start_button->click();
        if (!finished.wait(60000)) {
            std::fputs("The sweep did not finish\n", stderr);
            return 1;
        }
    }
    for (const char* theme : {"dark", "light"}) {
        if (window.theme() != QLatin1String(theme)) {
            window.toggleTheme();
        }
        iv->iv_curve_plot->setLogCurrent(false);
        saved &= save(window, 3, out.filePath(QStringLiteral("iv-measurement-%1.png").arg(theme)));
        iv->iv_curve_plot->setLogCurrent(true);
        saved &= save(window, 3, out.filePath(QStringLiteral("iv-log-%1.png").arg(theme)));
        iv->iv_curve_plot->setLogCurrent(false);
        saved &= saveMenus(window, out, QString::fromLatin1(theme));
    }
    window.disconnectFromSmu();
    window.threadPool().waitForDone();
    return saved ? 0 : 1;
}
