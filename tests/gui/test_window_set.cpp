// Several main windows in one program, each with its own unit session, against two
// simulated units: both measure side by side, a unit one window uses cannot be connected in
// another, closing one window leaves the other measuring, and only the window that closes
// last writes the settings. A termination signal to a program with two windows switches
// off both units.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "gui/MainWindow.h"
#include "gui/WindowSet.h"
#include "models/UnitSession.h"
#include "presenters/ToolBarPresenter.h"
#include "support/ProcessOutput.h"
#include "support/SimProcess.h"
#include "support/TestLogFile.h"
#include "support/WindowFixture.h"
#include "support/WindowStates.h"
#include "views/MenuBarView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

using State = models::UnitSession::State;

namespace {

// The two units every case uses; each window searches both.
const QString firstAddress = QStringLiteral("127.0.0.182");
const QString secondAddress = QStringLiteral("127.0.0.183");
// The signal cases' units, in a child process.
const QString firstChildAddress = QStringLiteral("127.0.0.184");
const QString secondChildAddress = QStringLiteral("127.0.0.185");

const QStringList measuringOff{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"};

QStandardItem* entryOf(MainWindow& window, const QString& address)
{
    const int row = windowstates::listedRow(window, address);
    auto* model = qobject_cast<QStandardItemModel*>(window.toolBarView()->address_box->model());
    return row < 0 || model == nullptr ? nullptr : model->item(row);
}

// Connected to the unit and measuring SMU 1.
bool measure(MainWindow& window, SimProcess& sim)
{
    return windowstates::connectWindowTo(window, sim.address()) &&
           windowstates::enter(window, windowstates::Start::Measuring, sim.address(),
                               [&sim] { return sim.commandLog(); });
}

// The unit is measured from now on: a measurement arrives after the log was cleared.
bool measuredOn(SimProcess& sim)
{
    sim.clearCommandLog();
    return sim.waitForCommand(QStringLiteral("smu1 measure"));
}

// Closes a window that measures, answering its own question with Yes.
bool closeMeasuring(MainWindow& window)
{
    windowfixture::answerNextModal(QMessageBox::Yes, {});
    return window.close();
}

}  // namespace

class TestWindowSet : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    const finder::KelvraDeviceFinder m_finder = windowfixture::finderFor({firstAddress, secondAddress});

    // Two units with board numbers of their own, so that the search lists both.
    static QStringList simArguments(int board)
    {
        return windowstates::simArguments(windowstates::Start::Measuring)
               << QStringLiteral("--board-number") << QString::number(board);
    }

private slots:
    void init() { m_settings = windowfixture::freshSettings(m_dir); }

    // File > New Window opens a second window with its own session and bars; each measures
    // its own unit, and each title names it.
    void twoWindowsMeasureTwoUnits()
    {
        SimProcess first(firstAddress, simArguments(182));
        SimProcess second(secondAddress, simArguments(183));
        QVERIFY(first.start() && second.start());
        WindowSet windows(*m_settings, m_finder);
        MainWindow* one = windows.openWindow();
        one->menuBarView()->new_window_action->trigger();
        QCOMPARE(windows.windows().size(), 2);
        MainWindow* two = windows.windows().at(1);
        QVERIFY(two != one && two->isVisible());
        QVERIFY(&two->session() != &one->session() && two->toolBarView() != one->toolBarView());
        QCOMPARE(two->windowTitle(), QStringLiteral("Kelvra Quillon 2.0.2"));

        QVERIFY(measure(*one, first));
        QVERIFY(measure(*two, second));
        QCOMPARE(one->session().state(), State::Measuring);
        QCOMPARE(two->session().state(), State::Measuring);
        QCOMPARE(one->session().smu()->address(), firstAddress);
        QCOMPARE(two->session().smu()->address(), secondAddress);
        QVERIFY(measuredOn(first));
        QVERIFY(measuredOn(second));
        QCOMPARE(one->windowTitle(), QStringLiteral("Kelvra Quillon 2.0.2 - R4417-182"));
        QCOMPARE(two->windowTitle(), QStringLiteral("Kelvra Quillon 2.0.2 - R4417-183"));

        // Disconnected, a window's title names no unit again.
        QTest::mouseClick(windowstates::toolButton(*two, two->toolBarView()->connect_action), Qt::LeftButton);
        QTRY_COMPARE(two->session().state(), State::Closed);
        QCOMPARE(two->windowTitle(), QStringLiteral("Kelvra Quillon 2.0.2"));
        QCOMPARE(one->session().state(), State::Measuring);
    }

    // A unit in use in one window is listed as such in the other, which can neither choose it
    // nor connect it, not even when asked directly; once let go it is offered again.
    void aUnitInUseIsRefusedInTheOtherWindow()
    {
        SimProcess first(firstAddress, simArguments(182));
        SimProcess second(secondAddress, simArguments(183));
        QVERIFY(first.start() && second.start());
        WindowSet windows(*m_settings, m_finder);
        MainWindow* one = windows.openWindow();
        MainWindow* two = windows.openWindow();
        QVERIFY(measure(*one, first));
        QVERIFY(windowfixture::searchEnded(*two->toolBarPresenter()));

        QStandardItem* taken = entryOf(*two, firstAddress);
        QVERIFY(taken != nullptr);
        QCOMPARE(taken->text(), QStringLiteral("R4417-182 (127.0.0.182)"));
        QVERIFY(!taken->isEnabled());
        QCOMPARE(taken->toolTip(), QStringLiteral("In use in another window"));
        QVERIFY(entryOf(*two, secondAddress)->isEnabled());
        QCOMPARE(two->toolBarView()->address_box->currentIndex(), windowstates::listedRow(*two, secondAddress));
        // The window that uses it shows its own entry as usual.
        QVERIFY(entryOf(*one, firstAddress)->isEnabled());

        // Asked directly all the same: refused before anything reaches the unit.
        first.clearCommandLog();
        two->connectToSmu(firstAddress);
        QCOMPARE(two->session().state(), State::Closed);
        QVERIFY(!two->toolBarView()->connect_action->isChecked());
        QCOMPARE(two->statusBarView()->currentMessage(), QStringLiteral("R4417-182 is in use in another window."));
        QCOMPARE(windows.claims().holder(firstAddress), one);
        QVERIFY(measuredOn(first));
        QVERIFY(!first.commandLog().contains(QStringLiteral("version")));
        QCOMPARE(one->session().state(), State::Measuring);

        // Let go (once its loop has switched off and ended): offered again, and it connects.
        QTest::mouseClick(windowstates::toolButton(*one, one->toolBarView()->connect_action), Qt::LeftButton);
        QTRY_VERIFY(entryOf(*two, firstAddress)->isEnabled());
        QVERIFY(entryOf(*two, firstAddress)->toolTip().isEmpty());
        QVERIFY(!one->session().busy());
        QVERIFY(windowstates::connectWindowTo(*two, firstAddress));
        QCOMPARE(windows.claims().holder(firstAddress), two);
        QTRY_VERIFY(!entryOf(*one, firstAddress)->isEnabled());
    }

    // Each window's close question and switch-off are its own: closing one switches off its
    // unit only, and the other goes on measuring and may take the unit let go.
    void closingOneWindowLeavesTheOtherMeasuring()
    {
        SimProcess first(firstAddress, simArguments(182));
        SimProcess second(secondAddress, simArguments(183));
        QVERIFY(first.start() && second.start());
        WindowSet windows(*m_settings, m_finder);
        QPointer<MainWindow> one = windows.openWindow();
        MainWindow* two = windows.openWindow();
        QVERIFY(measure(*one, first));
        QVERIFY(measure(*two, second));
        first.clearCommandLog();
        second.clearCommandLog();

        QVERIFY(closeMeasuring(*one));
        QTRY_COMPARE(windowstates::orders(first.commandLog()), measuringOff);
        QCOMPARE(windows.windows(), QList<MainWindow*>{two});
        QTRY_VERIFY(one.isNull());
        QVERIFY(windowstates::orders(second.commandLog()).isEmpty());
        QCOMPARE(two->session().state(), State::Measuring);
        QVERIFY(measuredOn(second));
        QCOMPARE(windows.claims().holder(firstAddress), nullptr);
        QVERIFY(entryOf(*two, firstAddress)->isEnabled());
    }

    // Every window starts from the stored settings, whatever another has changed since; the
    // one that closes last writes its own.
    void theWindowThatClosesLastWritesTheSettings()
    {
        WindowSet windows(*m_settings, m_finder);
        QPointer<MainWindow> one = windows.openWindow();
        QAction* checkOnStart = one->menuBarView()->start_up_action;
        QVERIFY(!checkOnStart->isChecked());
        checkOnStart->trigger();
        QPointer<MainWindow> two = windows.openWindow();
        QVERIFY(!two->menuBarView()->start_up_action->isChecked());

        QVERIFY(two->close());
        QTRY_VERIFY(two.isNull());
        m_settings->sync();
        QVERIFY(m_settings->allKeys().isEmpty());

        QVERIFY(one->close());
        m_settings->sync();
        QCOMPARE(m_settings->value(QStringLiteral("presenters.MenuBarPresenter/update_on_startup")).toInt(), 1);
        QVERIFY(m_settings->contains(QStringLiteral("gui.MainWindow/geometry")));
        QVERIFY(windows.windows().isEmpty());
    }

    // The theme is the program's: a change in one window recolours the others, and a new
    // window shows the theme in use rather than the stored one.
    void theThemeIsTheProgramsOwn()
    {
        m_settings->setValue(QStringLiteral("gui.MainWindow/theme"), QStringLiteral("dark"));
        WindowSet windows(*m_settings, m_finder);
        MainWindow* one = windows.openWindow();
        MainWindow* two = windows.openWindow();
        QCOMPARE(two->theme(), QStringLiteral("dark"));
        one->menuBarView()->theme_action->trigger();
        QCOMPARE(one->theme(), QStringLiteral("light"));
        QCOMPARE(two->theme(), QStringLiteral("light"));
        MainWindow* three = windows.openWindow();
        QCOMPARE(three->theme(), QStringLiteral("light"));
        const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
        QCOMPARE(three->menuBarView()->icon_colour, buttonText);
        QCOMPARE(two->menuBarView()->icon_colour, buttonText);
    }

    // SIGINT, SIGTERM and SIGHUP to a program with two windows, both measuring: each window
    // switches off its own unit, and the program ends with the settings written.
    void aTerminationSignalSwitchesOffEveryWindowsUnit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aTerminationSignalSwitchesOffEveryWindowsUnit()
    {
        QFETCH(int, signalNumber);
        SimProcess first(firstChildAddress, simArguments(184));
        SimProcess second(secondChildAddress, simArguments(185));
        QVERIFY(first.start() && second.start());
        const QString settingsPath = m_dir.filePath(QStringLiteral("child-settings.ini"));
        QFile::remove(settingsPath);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/window_set_child"),
                    {first.address(), second.address(), settingsPath, first.logFilePath(), second.logFilePath()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(saysLine(child, "ready"));
        first.clearCommandLog();
        second.clearCommandLog();

        ::kill(static_cast<pid_t>(child.processId()), signalNumber);
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child is gone once its switch-offs are written, before the units have read them.
        QTRY_COMPARE(windowstates::orders(first.commandLog()), measuringOff);
        QTRY_COMPARE(windowstates::orders(second.commandLog()), measuringOff);
        const QSettings stored(settingsPath, QSettings::IniFormat);
        QVERIFY(stored.contains(QStringLiteral("gui.MainWindow/geometry")));
    }
};

QUILLON_TEST_MAIN_WITH_LOG_FILE(TestWindowSet)
#include "test_window_set.moc"
