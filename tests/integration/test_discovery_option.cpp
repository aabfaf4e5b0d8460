/*
 * Tests how the program picks its discovery address. StartupOptions::parse is checked for
 * precedence and error messages, finderSettings for how it merges with a settings store, and the
 * built program is run as a child process against a simulated unit. runProgram gives each run its
 * own temporary, config and log locations, waits until the log shows the first search's outcome or
 * the process ends, and then kills the process so the window does not stay open.
 */
#include "gui/StartupOptions.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"
#include "util/Failures.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Where the program sends the discovery datagram: --discovery-address, else the
// environment, else the settings store.
class TestDiscoveryOption : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A null string leaves the variable unset, but an empty string is still inserted, which the
    // "empty environment" row relies on.
    static QProcessEnvironment environmentWith(const QString& discovery)
    {
        QProcessEnvironment environment;
        if (!discovery.isNull()) {
            environment.insert(QString::fromLatin1(StartupOptions::DISCOVERY_VARIABLE), discovery);
        }
        return environment;
    }

    // exitCode stays -1 when the program did not start or did not exit normally, for example after
    // being killed.
    struct Run {
        int exitCode = -1;
        QString output;
        QString log;
    };

    // Runs the program until its first search is over (or it ends by itself).
    Run runProgram(const QStringList& arguments, const QString& environmentAddress)
    {
        // Each run gets its own subdirectory, so one run's log and configuration never reach the
        // next.
        const QString tmp = m_dir.filePath(QStringLiteral("run-%1").arg(m_runs++));
        QDir().mkpath(tmp);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the inherited variable makes the row's value the only one the program can see.
        environment.remove(QString::fromLatin1(StartupOptions::DISCOVERY_VARIABLE));
        if (!environmentAddress.isNull()) {
            environment.insert(QString::fromLatin1(StartupOptions::DISCOVERY_VARIABLE), environmentAddress);
        }
        // The log is looked for under TMPDIR, and pointing XDG_CONFIG_HOME into the run directory
        // gives the program an empty settings store instead of the user's.
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp + QStringLiteral("/config"));
        // The offscreen platform lets the window open without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        // Merging stderr into stdout lets the caller look for error messages in one output string.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(QStringLiteral(QUILLON_BINARY_DIR));
        program.start(testpaths::binary("quillon"), arguments);
        Run run;
        if (!program.waitForStarted()) {
            return run;
        }
        const QString logPath = tmp + QStringLiteral("/Kelvra Quillon.log");
        // The log file is read again on every poll, for up to 20 s, until the finder's summary
        // line appears or the process stops.
        const bool settled = QTest::qWaitFor(
            [&] {
                QFile file(logPath);
                run.log = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
                // The search runs beside the shown window: its outcome is the line to wait for.
                return run.log.contains(QLatin1String(" Source Measure Unit(s)")) ||
                       program.state() != QProcess::Running;
            },
            20000);
        // A running program is killed once it has settled; the kill does not count as a normal
        // exit, so exitCode stays -1 in that case.
        if (program.state() == QProcess::Running) {
            program.kill();
        }
        program.waitForFinished();
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        run.output = QString::fromLocal8Bit(program.readAll());
        // Only a warning here; the caller's checks on the log or the exit code are what fail the
        // test.
        if (!settled) {
            qWarning("the program neither searched nor ended: %s", qPrintable(run.output));
        }
        return run;
    }

    int m_runs = 0;

private slots:
    void optionBeforeEnvironment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("expected");
        // With no option and no variable, parse yields no addresses, and value_or turns that into
        // an empty list.
        QTest::newRow("neither") << QStringList{"quillon"} << QString() << QStringList();
        QTest::newRow("option") << QStringList{"quillon", "--discovery-address", "127.0.0.42"} << QString()
                                << QStringList{"127.0.0.42"};
        QTest::newRow("option with =") << QStringList{"quillon", "--discovery-address=127.0.0.42"} << QString()
                                       << QStringList{"127.0.0.42"};
        QTest::newRow("environment") << QStringList{"quillon"} << "127.0.0.43" << QStringList{"127.0.0.43"};
        QTest::newRow("option wins") << QStringList{"quillon", "--discovery-address", "127.0.0.42"} << "127.0.0.43"
                                     << QStringList{"127.0.0.42"};
        // An empty variable gives no addresses, just like an unset one.
        QTest::newRow("empty environment") << QStringList{"quillon"} << "" << QStringList();
        QTest::newRow("several") << QStringList{"quillon", "--discovery-address", "127.0.0.4,127.0.0.5"} << QString()
                                 << QStringList{"127.0.0.4", "127.0.0.5"};
        // Options that parse does not know are passed over, and the discovery option after them is
        // still read.
        QTest::newRow("unknown options pass")
            << QStringList{"quillon", "--style", "x", "--discovery-address", "127.0.0.6"} << QString()
            << QStringList{"127.0.0.6"};
    }
    void optionBeforeEnvironment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QStringList, expected);
        const StartupOptions options = StartupOptions::parse(arguments, environmentWith(environment));
        QCOMPARE(options.discoveryAddresses().value_or(QStringList()), expected);
    }

    void badAddressesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing value") << QStringList{"quillon", "--discovery-address"} << QString()
                                       << "--discovery-address needs an address";
        QTest::newRow("empty value") << QStringList{"quillon", "--discovery-address="} << QString()
                                     << "--discovery-address needs an address";
        QTest::newRow("host name") << QStringList{"quillon", "--discovery-address", "localhost"} << QString()
                                   << "--discovery-address takes IPv4 addresses such as 127.0.0.42, separated by "
                                      "commas, not 'localhost'";
        // The discovery's socket would refuse it after the start instead.
        QTest::newRow("leading zeros") << QStringList{"quillon", "--discovery-address", "127.000.0.1"} << QString()
                                       << "--discovery-address takes IPv4 addresses such as 127.0.0.42, separated by "
                                          "commas, not '127.000.0.1'";
        QTest::newRow("bad environment") << QStringList{"quillon"} << "127.0.0.300"
                                         << "QUILLON_DISCOVERY_ADDRESS takes IPv4 addresses such as 127.0.0.42, "
                                            "separated by commas, not '127.0.0.300'";
    }
    void badAddressesAreRefusedWithAMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, message);
        // Parse must throw BadArgument; if it returns, QFAIL ends the row.
        try {
            StartupOptions::parse(arguments, environmentWith(environment));
            QFAIL("accepted");
        } catch (const util::BadArgument& failure) {
            QCOMPARE(failure.message(), message);
        }
    }

    // The option replaces only the stored addresses; the stored vendor ids still apply, and the
    // store itself keeps its address.
    void overrideReplacesTheStoredAddressForThisRunOnly()
    {
        QSettings store(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        store.setValue(QStringLiteral("KelvraDeviceFinder/discovery_address"), QStringLiteral("127.0.0.7"));
        store.setValue(QStringLiteral("KelvraDeviceFinder/kelvra_vids"), QStringLiteral("0x1234"));
        // An empty environment means no variable is set, so the stored address applies.
        const StartupOptions plain = StartupOptions::parse({"quillon"}, {});
        QCOMPARE(plain.finderSettings(store).discovery_addresses, QStringList{"127.0.0.7"});
        const StartupOptions overridden = StartupOptions::parse({"quillon", "--discovery-address", "127.0.0.8"}, {});
        const finder::FinderSettings settings = overridden.finderSettings(store);
        QCOMPARE(settings.discovery_addresses, QStringList{"127.0.0.8"});
        QCOMPARE(settings.kelvra_vids, QList<int>{0x1234});
        QCOMPARE(store.value(QStringLiteral("KelvraDeviceFinder/discovery_address")).toString(),
                 QStringLiteral("127.0.0.7"));
    }

    void programFindsTheUnitWhereItIsPointed_data()
    {
        QTest::addColumn<bool>("byOption");
        QTest::newRow("option") << true;
        QTest::newRow("environment") << false;
    }
    void programFindsTheUnitWhereItIsPointed()
    {
        QFETCH(bool, byOption);
        SimProcess sim(QStringLiteral("127.0.0.49"), {"--board-number", "17"});
        QVERIFY(sim.start());
        const Run run = byOption ? runProgram({"--discovery-address", "127.0.0.49"}, QStringLiteral("127.0.0.48"))
                                 : runProgram({}, QStringLiteral("127.0.0.49"));
        QVERIFY2(run.log.contains(QStringLiteral(" - gui - INFO - Unit discovery via 127.0.0.49")),
                 qPrintable(run.log));
        QVERIFY2(run.log.contains(QStringLiteral(" - KelvraDeviceFinder - INFO - Found 1 Source Measure Unit(s)")),
                 qPrintable(run.log));
        QVERIFY(sim.commandLog().contains(QStringLiteral("serial")));
    }

    void programRefusesABadAddress()
    {
        // "127.0.0" has only three parts, so it is refused before the window opens.
        const Run run = runProgram({"--discovery-address", "127.0.0"}, QString());
        // The program ends with code 2 and names the bad value in its output.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains(QStringLiteral("not '127.0.0'")), qPrintable(run.output));
        QVERIFY(!run.log.contains(QStringLiteral("Starting main window")));
    }
};

// The moc include provides the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDiscoveryOption)
#include "test_discovery_option.moc"
