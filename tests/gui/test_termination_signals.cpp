// SIGINT (Ctrl+C in the terminal), SIGTERM and SIGHUP (logout, the terminal closed) sent
// to a real process: the window closes as the user's close does, without the question,
// within 2 s, with every output switched off and the settings saved.
#include "support/ProcessOutput.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"
#include "support/WindowStates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Sends the signal and waits for the end; the time it took, or -1 when it did not end.
qint64 endBy(QProcess& process, int signalNumber)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(process.processId()), signalNumber);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return clock.elapsed();
}

}  // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void windowClosesWithTheOutputsOff_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("signalNumber");
        // What the unit received from the moment the signal was sent.
        QTest::addColumn<QStringList>("sent");
        const QStringList measuringOff{"smu1 set enabled False", "vsense1 set enabled False",
                                       "vsense2 set enabled False"};
        const QStringList sweepOff{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"};
        for (const auto& [name, number] :
             {std::pair{"SIGINT", SIGINT}, std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP}}) {
            QTest::addRow("measuring, %s", name) << "measuring" << number << measuringOff;
            // Every channel went off before the reset; the unit is away, its wait cut short.
            QTest::addRow("resetting, %s", name) << "resetting" << number << QStringList();
            // The sweep waits an hour at its first point.
            QTest::addRow("sweeping, %s", name) << "sweeping" << number << sweepOff;
            // Reported lost already: nothing more to send.
            QTest::addRow("lost, %s", name) << "lost" << number << QStringList();
        }
    }
    void windowClosesWithTheOutputsOff()
    {
        QFETCH(QString, start);
        QFETCH(int, signalNumber);
        QFETCH(QStringList, sent);
        const std::optional<windowstates::Start> from = windowstates::startNamed(start);
        QVERIFY(from);
        SimProcess sim(QStringLiteral("127.0.0.242"), windowstates::simArguments(*from));
        QVERIFY(sim.start());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString settingsPath = dir.filePath(QStringLiteral("settings.ini"));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/session_state_child"),
                    {sim.address(), start, settingsPath, sim.logFilePath()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(saysLine(child, "ready"));
        sim.clearCommandLog();

        const qint64 took = endBy(child, signalNumber);
        // A bound on what the user waits for, not a benchmark.
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child is gone once its switch-offs are written, before the unit has read them.
        QTRY_COMPARE(windowstates::orders(sim.commandLog()), sent);
        const QSettings stored(settingsPath, QSettings::IniFormat);
        QVERIFY(stored.contains(QStringLiteral("gui.MainWindow/geometry")));
    }

    // The user pressed Ctrl+Q and the close question is open: a signal still ends the program
    // with every output off, rather than being swallowed by the question.
    void aSignalWhileTheCloseQuestionIsOpenStillSwitchesOff_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aSignalWhileTheCloseQuestionIsOpenStillSwitchesOff()
    {
        QFETCH(int, signalNumber);
        SimProcess sim(QStringLiteral("127.0.0.161"), windowstates::simArguments(windowstates::Start::Measuring));
        QVERIFY(sim.start());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/session_state_child"),
                    {sim.address(), QStringLiteral("measuring"), dir.filePath(QStringLiteral("settings.ini")),
                     sim.logFilePath(), QStringLiteral("question")});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(saysLine(child, "ready"));
        QVERIFY(saysLine(child, "asking"));
        sim.clearCommandLog();

        const qint64 took = endBy(child, signalNumber);
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QTRY_COMPARE(windowstates::orders(sim.commandLog()),
                     (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    void programClosesAndSavesItsSettings_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void programClosesAndSavesItsSettings()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        // Nothing answers there: the search finds no unit.
        program.start(testpaths::binary("quillon"),
                      {QStringLiteral("--discovery-address"), QStringLiteral("127.0.0.243")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        const QString logPath = dir.filePath(QStringLiteral("Kelvra Quillon.log"));
        const auto log = [&logPath] {
            QFile file(logPath);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        };
        // Painted: the window is up and listens for the signals.
        QVERIFY(QTest::qWaitFor([&] { return log().contains(QLatin1String("Main window painted")); }, 30000));

        const qint64 took = endBy(program, signalNumber);
        QVERIFY2(took >= 0 && took < 2000,
                 qPrintable(QStringLiteral("%1 ms, the log ending\n%2").arg(took).arg(log().right(600))));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(log().contains(QLatin1String("- closing")), qPrintable(log()));
        const QSettings stored(config + QStringLiteral("/Kelvra/Quillon.conf"), QSettings::IniFormat);
        QVERIFY(stored.contains(QStringLiteral("gui.MainWindow/geometry")));
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "test_termination_signals.moc"
