/*
 * Runs the built command-line program as a child process against simulated units, then checks its
 * exit codes, messages, output files and the commands each unit heard. Each test starts a
 * SimProcess at an address, starts the program through startCli, and waits for it in finish.
 * startCli points TMPDIR and XDG_CONFIG_HOME into a temporary directory. cleanup kills a program
 * that is still running and drops both objects, so the next test starts fresh. Data-driven tests
 * pair argument lists with expected codes and messages. Several tests cause failures with a
 * file-size limit on the child, a signal sent to it, or a simulator stopped mid-run. Command logs
 * are often read with waits or QTRY, because a command can reach the unit after the program has
 * ended.
 */
#include "support/SimProcess.h"
#include "support/TestFiles.h"
#include "support/TestPaths.h"
#include "support/UnitCommands.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using testfiles::fileLines;
using testfiles::jsonFile;

namespace {

const QString unitAddress = QStringLiteral("127.0.0.55");
// Started with "--board half" by the test that checks that channels missing on a half board are
// refused.
const QString halfBoardAddress = QStringLiteral("127.0.0.56");
// Nothing listens here.
const QString deadAddress = QStringLiteral("127.0.0.57");

// Milliseconds since the epoch of a time the files give; -1 when it is not ISO 8601 with
// milliseconds and an offset.
qint64 isoMs(const QString& text)
{
    // The pattern requires three millisecond digits and a ±hh:mm offset, because the parse on its
    // own would also accept other ISO 8601 forms, such as a trailing Z.
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Both checks must pass: text that has the right shape but names an impossible time fails
    // isValid and also gives -1.
    return shape.match(text).hasMatch() && moment.isValid() ? moment.toMSecsSinceEpoch() : -1;
}

// The value after "name " in an `info` line such as "SMU 1: off, voltage 0.0 V, range 1".
QString infoValue(const QString& line, const QString& name)
{
    // For the line "SMU 1: off, voltage 0.0 V, range 1, osr 5, voltage limit 10.0 V, current limit
    // 0.225 A" and the name "osr", the text after "osr " is "5, voltage…". Its first word is "5,",
    // and removing the comma leaves "5". A missing name gives an empty string.
    const qsizetype at = line.indexOf(name + QLatin1Char(' '));
    return at < 0 ? QString() : line.mid(at + name.size() + 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
}

}  // namespace

// Runs the built quillon-cli against the simulated unit, as a lab script would.
class TestCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<QProcess> m_cli;
    // The time zone of the program's runs; empty: the test's own.
    QString m_timeZone;

    // Every file a test writes is kept in the temporary directory, which is removed with the test
    // object.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    bool startUnit(const QString& address = unitAddress, const QStringList& extra = {})
    {
        m_sim = std::make_unique<SimProcess>(address, QStringList{QStringLiteral("--no-noise")} + extra);
        return m_sim->start();
    }

    // Every launch gets a fresh QProcess. A discovery address inherited from the test's
    // environment is removed, so only the arguments decide where 'list' looks.
    void startCli(const QStringList& arguments, const QString& program = testpaths::cli())
    {
        m_cli = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Its log and settings store stay in the test's directory.
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("QUILLON_DISCOVERY_ADDRESS"));
        // TZ is set only when a test asks for it, as the context test does with Europe/Berlin;
        // cleanup clears it again.
        if (!m_timeZone.isEmpty()) {
            environment.insert(QStringLiteral("TZ"), m_timeZone);
        }
        m_cli->setProcessEnvironment(environment);
        m_cli->start(program, arguments);
    }

    // Runs it to the end; the exit code, or -1 when it crashed or hung.
    int runCli(const QStringList& arguments)
    {
        startCli(arguments);
        return finish();
    }

    // Waits up to 20 s. A timeout or a crash exit, including death by an unhandled signal, gives
    // -1, so a comparison with the expected code fails. Signals the program handles still end it
    // with a normal exit and their own code.
    int finish()
    {
        if (!m_cli->waitForFinished(20000) || m_cli->exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_cli->exitCode();
    }

    // Reads what the program wrote; the tests call these once each run, after finish.
    QString out() const { return QString::fromUtf8(m_cli->readAllStandardOutput()); }
    QString err() const { return QString::fromUtf8(m_cli->readAllStandardError()); }

    // Sends SIGINT straight to the child, as Ctrl+C would; the tests expect it to end with 130.
    void interrupt() const { ::kill(static_cast<pid_t>(m_cli->processId()), SIGINT); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A program still running is killed and reaped first, before its QProcess and the simulator
    // are destroyed.
    void cleanup()
    {
        if (m_cli && m_cli->state() != QProcess::NotRunning) {
            m_cli->kill();
            m_cli->waitForFinished();
        }
        m_cli.reset();
        m_sim.reset();
        m_timeZone.clear();
    }

    void helpAndVersion()
    {
        QCOMPARE(runCli({"--help"}), 0);
        const QString help = out();
        QVERIFY(help.startsWith(QLatin1String("Usage: quillon-cli COMMAND [OPTIONS]")));
        // The help must list every exit code the tests expect: 0 to 5 and 130 as indented lines,
        // and 143 and 129 each followed by a colon.
        QVERIFY(help.contains(QLatin1String("130  interrupted by Ctrl+C")));
        // Every code the program ends with is listed, the terminal closing too.
        for (const char* code :
             {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  130 ", "143: ", "129: "}) {
            QVERIFY2(help.contains(QLatin1String(code)), code);
        }
        QCOMPARE(runCli({"measure", "--help"}), 0);
        QVERIFY(out().contains(QLatin1String("--smuN-voltage V")));
        QCOMPARE(runCli({"--version"}), 0);
        QCOMPARE(out(), QStringLiteral("quillon-cli 2.0.2\n"));
    }

    // Usage mistakes end with 2 and outputs that cannot be written end with 4. Each message starts
    // with the program's name and must contain the row's text.
    void mistakesLeaveTheUnitUntouched_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command 'frobnicate'";
        QTest::newRow("zero step") << QStringList{"iv", unitAddress, "--step", "0"} << 2
                                   << "The voltage step must not be zero.";
        QTest::newRow("setting out of range") << QStringList{"set", unitAddress, "smu1", "osr", "10"} << 2
                                              << "smu1 osr takes the samples per reading: 128, 256,";
        QTest::newRow("output of another type")
            << QStringList{"measure", unitAddress, "--output", "x.dat"} << 2 << "Invalid file type: .dat.";
        QTest::newRow("output that cannot be written")
            << QStringList{"measure", unitAddress, "--output", "/nonexistent/run.csv"} << 4 << "/nonexistent/run.csv";
        QTest::newRow("iv output that cannot be written")
            << QStringList{"iv", unitAddress, "--output", "/nonexistent/curve.csv"} << 4 << "/nonexistent/curve.csv";
    }

    void mistakesLeaveTheUnitUntouched()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QVERIFY(startUnit());
        QCOMPARE(runCli(arguments), code);
        const QString error = err();
        QVERIFY2(error.startsWith(QLatin1String("quillon-cli: ")) && error.contains(message), qPrintable(error));
        // The unit heard nothing; "version" from this test is the first command it gets.
        QCOMPARE(runCli({"set", unitAddress, "unit", "shutter", "on"}), 0);
        QCOMPARE(m_sim->commandLog().first(), QStringLiteral("version"));
    }

    void aUnitThatCannotBeReachedIsACommunicationFailure()
    {
        // 3 is the communication failure code, the same one a unit lost mid-run gives.
        QCOMPARE(runCli({"info", deadAddress}), 3);
        QVERIFY(err().contains(QStringLiteral("cannot reach the unit at %1").arg(deadAddress)));
    }

    void listInfoAndSet()
    {
        QVERIFY(startUnit(unitAddress, {QStringLiteral("--board-number"), QStringLiteral("77")}));
        // With the simulator's own address as the discovery address, list finds only this unit. It
        // prints the serial number built from the board number, followed by the address in
        // parentheses.
        QCOMPARE(runCli({"list", "--network-only", "--discovery-address", unitAddress}), 0);
        QCOMPARE(out(), QStringLiteral("R4417-77 (%1)\n").arg(unitAddress));

        QCOMPARE(runCli({"info", unitAddress}), 0);
        const QStringList info = out().split(QLatin1Char('\n'));
        QVERIFY(info.contains(QStringLiteral("Board type: full")));
        // The one spelling of the unit's serial number, as 'list' and the window give it.
        QVERIFY(info.contains(QStringLiteral("Serial number: R4417-77")));
        QVERIFY(info.contains(QStringLiteral("Firmware: 2.4.1")));
        QVERIFY(info.contains(
            QStringLiteral("SMU 1: off, voltage 0.0 V, range 1, osr 5, voltage limit 10.0 V, current limit 0.225 A")));

        m_sim->clearCommandLog();
        QCOMPARE(runCli({"set", unitAddress, "smu1", "voltage", "-0.5"}), 0);
        QCOMPARE(runCli({"set", unitAddress, "unit", "leds", "off"}), 0);
        // A range by its full scale, as the window lists it.
        QCOMPARE(runCli({"set", unitAddress, "smu2", "range", "200uA"}), 0);
        // The program ends as soon as its settings are written, before the unit has read them.
        QVERIFY(m_sim->waitForCommand(QStringLiteral("smu2 set limiti 0.000225")));
        const QStringList log = m_sim->commandLog();
        QVERIFY(log.contains(QStringLiteral("smu1 set voltage -0.5")));
        QVERIFY(log.contains(QStringLiteral("set dark mode True")));
        // The range change must be followed by a current-limit command, and those two must be the
        // last commands the unit heard.
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"smu2 set range 4", "smu2 set limiti 0.000225"}));
    }

    void measureWritesTheCountAndSwitchesOff()
    {
        QVERIFY(startUnit());
        const QString file = path("run.csv");
        QCOMPARE(runCli({"measure", unitAddress, "--channels", "smu1,vsense1", "--count", "5", "--smu1-voltage", "1.5",
                         "--smu1-range", "2", "--output", file}),
                 0);
        const QStringList lines = fileLines(file);
        // A header plus the five samples --count asked for.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.first(), QStringLiteral("Timestamp,Elapsed (s),SMU 1 Voltage (V),SMU 1 Current (A),"
                                               "SMU 2 Voltage (V),SMU 2 Current (A),Vsense 1 Voltage (V),"
                                               "Vsense 2 Voltage (V),Status"));
        const QStringList sample = lines.at(1).split(QLatin1Char(','));
        QCOMPARE(sample.size(), 9);
        // The channels that were off are empty cells, not readings of 0.
        QCOMPARE(sample.mid(2), (QStringList{"1.5", "0.0015", "", "", "1.5", "", ""}));

        // QTRY, because the switch-off commands may reach the unit after the program has exited.
        QTRY_COMPARE(m_sim->lastCommands(3),
                     (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
        const QStringList log = m_sim->commandLog();
        // The voltage must be set before the channel is switched on.
        QVERIFY(log.indexOf(QStringLiteral("smu1 set voltage 1.5")) <
                log.indexOf(QStringLiteral("smu1 set enabled True")));
        QVERIFY(err().contains(QLatin1String("5 samples recorded.")));
    }

    // A file a scientist can trust: each row's moment to the millisecond with its UTC
    // offset, the seconds since the run began, and beside it what made the data.
    void measureGivesTimesAndTheRunsContext()
    {
        QVERIFY(startUnit(unitAddress, {QStringLiteral("--board-number"), QStringLiteral("77")}));
        m_timeZone = QStringLiteral("Europe/Berlin");
        const QString file = path("context.csv");
        QCOMPARE(runCli({"measure", unitAddress, "--channels", "smu1,vsense1", "--count", "5", "--smu1-voltage", "1.5",
                         "--smu1-range", "2", "--smu1-ilimit", "0.01", "--output", file}),
                 0);
        const QStringList log = m_sim->commandLog();
        const QJsonObject context = jsonFile(file + QStringLiteral(".json"));
        QVERIFY2(!context.isEmpty(), "no context file");
        const qint64 start = isoMs(context.value("start").toString());
        const qint64 end = isoMs(context.value("end").toString());
        // isoMs gives -1 for a malformed time, so start > 0 also checks the format of start.
        QVERIFY(start > 0 && end >= start);
        QVERIFY(context.value("complete").toBool());

        const QTimeZone berlin("Europe/Berlin");
        const QStringList lines = fileLines(file);
        QCOMPARE(lines.size(), 6);
        // Each row's time must not go back and must lie between start and end. Elapsed × 1000,
        // rounded, must equal the row's milliseconds since start: a row 1234 ms after start has
        // Elapsed 1.234.
        qint64 previous = start;
        for (const QString& line : lines.mid(1)) {
            const QStringList cells = line.split(QLatin1Char(','));
            const qint64 moment = isoMs(cells.at(0));
            QVERIFY2(moment >= previous && moment <= end, qPrintable(line));
            // The wall clock of the lab, with its offset.
            const QDateTime taken = QDateTime::fromString(cells.at(0), Qt::ISODateWithMs);
            // The row's offset must be Berlin's offset at that moment, so it follows daylight
            // saving time: +02:00 in summer, +01:00 in winter.
            QCOMPARE(taken.offsetFromUtc(), berlin.offsetFromUtc(taken));
            QCOMPARE(qRound64(cells.at(1).toDouble() * 1000.0), moment - start);
            previous = moment;
        }

        // Who measured: the one spelling of the serial number, and what `info` says.
        QCOMPARE(runCli({"info", unitAddress}), 0);
        const QStringList info = out().split(QLatin1Char('\n'));
        // Returns the first info line with the prefix, or an empty string, which then makes the
        // comparisons fail instead of crashing.
        const auto infoLine = [&info](const char* prefix) {
            for (const QString& line : info) {
                if (line.startsWith(QLatin1String(prefix))) {
                    return line;
                }
            }
            return QString();
        };
        const QJsonObject unit = context.value("unit").toObject();
        QCOMPARE(unit.value("serial_number").toString(), QStringLiteral("R4417-77"));
        QCOMPARE(QStringLiteral("MAC address: ") + unit.value("mac_address").toString(), infoLine("MAC address: "));
        QCOMPARE(QStringLiteral("Firmware: ") + unit.value("firmware").toString(), infoLine("Firmware: "));
        QCOMPARE(unit.value("address").toString(), unitAddress);
        QCOMPARE(unit.value("port").toInt(), 8888);
        QCOMPARE(context.value("program").toObject().value("version").toString(), QStringLiteral("2.0.2"));

        // With which settings: those the run sent, as the unit heard them, and the rest as
        // the unit has them.
        const QJsonObject smu1 = context.value("channels").toObject().value("smu1").toObject();
        QVERIFY(log.contains(QStringLiteral("smu1 set voltage 1.5")));
        QCOMPARE(smu1.value("voltage").toDouble(), 1.5);
        QVERIFY(log.contains(QStringLiteral("smu1 set range 2")));
        QCOMPARE(smu1.value("current_range").toInt(), 2);
        QCOMPARE(smu1.value("full_scale_current").toDouble(), 0.02);
        // The last limiti command the unit received must be the one this run sent, so the 0.01 in
        // the context is what the unit last heard.
        QCOMPARE(log.lastIndexOf(QRegularExpression(QStringLiteral("smu1 set limiti .*"))),
                 log.indexOf(QStringLiteral("smu1 set limiti 0.01")));
        QCOMPARE(smu1.value("current_limit").toDouble(), 0.01);
        QVERIFY(smu1.value("enabled").toBool());
        const QString smuInfo = infoLine("SMU 1: ");
        // The first "limit " in the SMU line belongs to the voltage limit, so the lookup finds
        // that value and not the current limit.
        QCOMPARE(smu1.value("voltage_limit").toDouble(), infoValue(smuInfo, QStringLiteral("limit")).toDouble());
        QCOMPARE(smu1.value("osr").toInt(), infoValue(smuInfo, QStringLiteral("osr")).toInt());
        const QJsonObject channels = context.value("channels").toObject();
        QVERIFY(channels.value("vsense1").toObject().value("enabled").toBool());
        QCOMPARE(channels.value("vsense1").toObject().value("osr").toInt(),
                 infoValue(infoLine("Vsense 1: "), QStringLiteral("osr")).toInt());
        // The default of true means a missing key also fails the comparison with false; the same
        // holds for hysteresis below.
        QCOMPARE(channels.value("smu2").toObject().value("enabled").toBool(true), false);

        // With --no-context: a header and two rows, and no .json beside them.
        QCOMPARE(runCli({"measure", unitAddress, "--count", "2", "--no-context", "--output", path("bare.csv")}), 0);
        QCOMPARE(fileLines(path("bare.csv")).size(), 3);
        QVERIFY(!QFileInfo::exists(path("bare.csv.json")));
    }

    // A trip ends nothing but the channel: its row says so, the other channel goes on, and
    // the context file has the switch-off with its time.
    void aTripIsMarkedInItsRowAndInTheContext()
    {
        // The load on SMU 1 makes the 2 V output exceed the 0.001 A limit, so the channel trips
        // and the run ends with 5.
        QVERIFY(startUnit(unitAddress, {QStringLiteral("--load-smu1"), QStringLiteral("resistor:10")}));
        const QString file = path("tripped.csv");
        QCOMPARE(runCli({"measure", unitAddress, "--channels", "smu1,vsense1", "--smu1-voltage", "2", "--smu1-ilimit",
                         "0.001", "--count", "4", "--output", file}),
                 5);
        const QStringList lines = fileLines(file);
        QCOMPARE(lines.size(), 5);
        const QStringList tripRow = lines.at(1).split(QLatin1Char(','));
        // In the row that found the trip, the SMU 1 voltage and current cells (the third and
        // fourth) are empty; the seventh cell is Vsense 1, which must hold a reading in every row.
        QCOMPARE(tripRow.mid(2, 2), (QStringList{"", ""}));
        QCOMPARE(tripRow.last(), QStringLiteral("SMU 1 limit tripped (switched off)"));
        for (const QString& line : lines.mid(1)) {
            QVERIFY2(!line.split(QLatin1Char(',')).at(6).isEmpty(), qPrintable(line));  // Vsense 1 measured
        }
        for (const QString& line : lines.mid(2)) {
            QVERIFY2(line.endsWith(QLatin1Char(',')), qPrintable(line));  // no status after the trip
        }
        const QJsonObject context = jsonFile(file + QStringLiteral(".json"));
        bool switchedOff = false;
        // Looks for the first change that switched smu1.enabled off; its time must lie between the
        // run's start and end.
        for (const QJsonValue& change : context.value("changes").toArray()) {
            const QJsonObject entry = change.toObject();
            if (entry.value("setting").toString() == QLatin1String("smu1.enabled") && !entry.value("value").toBool()) {
                const qint64 moment = isoMs(entry.value("time").toString());
                QVERIFY(moment >= isoMs(context.value("start").toString()));
                QVERIFY(moment <= isoMs(context.value("end").toString()));
                switchedOff = true;
                break;
            }
        }
        QVERIFY(switchedOff);
    }

    // The context file is the data's companion, never their price.
    void aContextFileThatCannotBeWrittenLeavesTheDataAndSaysSo()
    {
        QVERIFY(startUnit());
        const QString file = path("companion.csv");
        // A directory at the context file's path makes writing it fail. The data file and any
        // directory left by an earlier run are removed first.
        QFile::remove(file);
        QDir().rmdir(file + QStringLiteral(".json"));
        QVERIFY(QDir().mkdir(file + QStringLiteral(".json")));
        QCOMPARE(runCli({"measure", unitAddress, "--count", "3", "--output", file}), 0);
        QCOMPARE(fileLines(file).size(), 4);
        QVERIFY(QFileInfo(file + QStringLiteral(".json")).isDir());
        const QString messages = err();
        QVERIFY2(messages.contains(
                     QStringLiteral("the data are in %1, but its context file could not be written").arg(file)),
                 qPrintable(messages));
        // The warning must appear exactly once, not once for each attempt.
        QCOMPARE(messages.count(QLatin1String("context file could not be written")), 1);
    }

    void ivLongLayoutHasOneRowPerPoint_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("rows");

        // From 0 to 0.5 V in 0.5 V steps gives two points per curve; 0.5 V across 1 kOhm gives
        // 0.0005 A. The family has a curve for each secondary voltage, 0 and 0.5 V, so there are
        // four rows.
        QTest::newRow("a single sweep") << QStringList{"--label", "Dark"}
                                        << "Curve,Label,Secondary Voltage (V),Voltage (V),Current (A)"
                                        << QStringList{"1,Dark,,0.0,0.0", "1,Dark,,0.5,0.0005"};
        QTest::newRow("a family with the secondary current")
            << QStringList{"--secondary-start", "0",   "--secondary-end",    "0.5",
                           "--secondary-step",  "0.5", "--secondary-current"}
            << "Curve,Label,Secondary Voltage (V),Voltage (V),Current (A),Secondary Current (A)"
            << QStringList{"1,Measurement 1 (SMU 2 = 0.000 V),0.0,0.0,0.0,0.0",
                           "1,Measurement 1 (SMU 2 = 0.000 V),0.0,0.5,0.0005,0.0",
                           "2,Measurement 2 (SMU 2 = 0.500 V),0.5,0.0,0.0,0.0005",
                           "2,Measurement 2 (SMU 2 = 0.500 V),0.5,0.5,0.0005,0.0005"};
    }
    void ivLongLayoutHasOneRowPerPoint()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        QVERIFY(startUnit());
        const QString file = path("long.csv");
        QCOMPARE(runCli(QStringList{"iv", unitAddress, "--start", "0", "--end", "0.5", "--step", "0.5", "--range", "2",
                                    "--settle", "0.01", "--layout", "long", "--output", file} +
                        extra),
                 0);
        QCOMPARE(fileLines(file), QStringList{header} + rows);

        // The context holds the whole plan and says where each curve is.
        const QStringList log = m_sim->commandLog();
        const QJsonObject context = jsonFile(file + QStringLiteral(".json"));
        const QJsonObject sweep = context.value("sweeps").toArray().at(0).toObject();
        QCOMPARE(sweep.value("source").toString(), QStringLiteral("smu1"));
        QCOMPARE(sweep.value("start_voltage").toDouble(), 0.0);
        QCOMPARE(sweep.value("end_voltage").toDouble(), 0.5);
        QCOMPARE(sweep.value("step_voltage").toDouble(), 0.5);
        QCOMPARE(sweep.value("settle_time").toDouble(), 0.01);
        QCOMPARE(sweep.value("hysteresis").toBool(true), false);
        QCOMPARE(sweep.value("current_range").toInt(), 2);
        const QJsonObject smu1 = sweep.value("channels").toObject().value("smu1").toObject();
        QVERIFY(log.contains(QStringLiteral("smu1 set range 2")));
        QCOMPARE(smu1.value("current_range").toInt(), 2);
        QVERIFY(log.contains(QStringLiteral("smu1 set osr 5")));
        QCOMPARE(smu1.value("osr").toInt(), 5);
        QVERIFY(smu1.value("enabled").toBool());
        QCOMPARE(sweep.value("unit").toObject().value("address").toString(), unitAddress);
        const QJsonArray curves = context.value("curves").toArray();
        // Every case has two rows per curve, so rows.size() / 2 is the number of curves.
        QCOMPARE(curves.size(), rows.size() / 2);
        for (qsizetype c = 0; c < curves.size(); ++c) {
            const QJsonObject curve = curves.at(c).toObject();
            QCOMPARE(curve.value("number").toInt(), c + 1);
            // The label and the secondary voltage come from the second and third cells of the
            // curve's first row. An empty secondary cell, as in a single sweep, must be null in
            // the JSON.
            QCOMPARE(curve.value("label").toString(), rows.at(2 * c).section(QLatin1Char(','), 1, 1));
            const QString secondary = rows.at(2 * c).section(QLatin1Char(','), 2, 2);
            QCOMPARE(curve.value("secondary_voltage").isNull(), secondary.isEmpty());
            if (!secondary.isEmpty()) {
                QCOMPARE(curve.value("secondary_voltage").toDouble(), secondary.toDouble());
                QVERIFY(log.contains(QStringLiteral("smu2 set voltage ") + secondary));
            }
            // The long layout has no per-curve column block, so columns stays null.
            QVERIFY(curve.value("columns").isNull());
        }
        QVERIFY(isoMs(sweep.value("start").toString()) <= isoMs(sweep.value("end").toString()));
    }

    void aSignalDuringMeasureSwitchesOffAndKeepsTheSamples_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("code");
        // Each code is 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143, and
        // SIGHUP 1 gives 129.
        QTest::newRow("Ctrl+C") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
        QTest::newRow("terminal closed") << SIGHUP << 129;
    }
    void aSignalDuringMeasureSwitchesOffAndKeepsTheSamples()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, code);
        QVERIFY(startUnit());
        const QString file = path("interrupted.txt");
        QFile::remove(file);  // the rows before left theirs
        // A .txt output gets tab-separated columns, as the header check below shows. No count is
        // given, so the run goes on until the signal.
        startCli({"measure", unitAddress, "--channels", "smu1,smu2,vsense1,vsense2", "--output", file});
        // Waits for a header and at least three rows before the signal is sent.
        QVERIFY(QTest::qWaitFor([&] { return fileLines(file).size() >= 4; }, 10000));
        ::kill(static_cast<pid_t>(m_cli->processId()), signalNumber);
        QCOMPARE(finish(), code);

        // The last four commands must be the full channel switch-off list, in that order.
        QTRY_COMPARE(m_sim->lastCommands(4), unitcommands::ALL_CHANNELS_OFF);
        const QStringList lines = fileLines(file);
        QVERIFY(lines.first().startsWith(QLatin1String("Timestamp\tElapsed (s)\tSMU 1 Voltage (V)")));
        // The count the program reports must equal the data rows in the file, without the header.
        QVERIFY(err().contains(QStringLiteral("%1 samples recorded.").arg(lines.size() - 1)));
    }

    // A unit slow to answer keeps every command busy opening it; a signal must not wait
    // for that, and must never let a channel be switched on.
    void aSignalBeforeAnythingIsOnEndsTheCommandAtOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("code");

        const QString slow = QStringLiteral("127.0.0.145");
        QTest::newRow("info, Ctrl+C") << QStringList{"info", slow} << SIGINT << 130;
        QTest::newRow("set, SIGTERM") << QStringList{"set", slow, "smu1", "enabled", "on"} << SIGTERM << 143;
        QTest::newRow("list, terminal closed")
            << QStringList{"list", "--network-only", "--discovery-address", slow} << SIGHUP << 129;
        QTest::newRow("measure while the unit is opened")
            << QStringList{"measure", slow, "--count", "3"} << SIGINT << 130;
        QTest::newRow("iv while the unit is opened") << QStringList{"iv", slow} << SIGTERM << 143;
    }

    void aSignalBeforeAnythingIsOnEndsTheCommandAtOnce()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, signalNumber);
        QFETCH(int, code);
        // The slow simulator is started with "--late" and "600", at the same address the data rows
        // use.
        QVERIFY(startUnit(QStringLiteral("127.0.0.145"), {QStringLiteral("--late"), QStringLiteral("600")}));
        startCli(arguments);
        // Waits until the program has sent its first command, so the signal arrives while it is
        // waiting for a reply.
        QVERIFY(m_sim->waitForCommandCount(1));
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(m_cli->processId()), signalNumber);
        QCOMPARE(finish(), code);
        // Within a second, whatever the slow unit still owes.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        // Checks that no command in the whole log switched a channel on.
        for (const QString& command : m_sim->commandLog()) {
            QVERIFY2(!command.contains(QLatin1String("enabled True")), qPrintable(command));
        }
    }

    void aRunThatCannotStartLeavesTheOutputFileAsItWas_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("measure") << "measure";
        QTest::newRow("iv") << "iv";
    }

    void aRunThatCannotStartLeavesTheOutputFileAsItWas()
    {
        QFETCH(QString, command);
        const QString file = path("precious.csv");
        QFile precious(file);
        QVERIFY(precious.open(QIODevice::WriteOnly | QIODevice::Truncate));
        precious.write("yesterday's run\n");
        precious.close();
        // The unit cannot be reached, so the run ends with 3 and the file must still hold only its
        // old line.
        QCOMPARE(runCli({command, deadAddress, "--output", file}), 3);
        QCOMPARE(fileLines(file), QStringList{"yesterday's run"});
    }

    // A file-size limit makes the write fail as a full disk does, instead of killing the
    // program with the outputs on.
    void aFileSizeLimitEndsMeasureWithCompleteRowsAndTheChannelsOff()
    {
        QVERIFY(startUnit());
        const QString file = path("limited.csv");
        m_cli = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_cli->setProcessEnvironment(environment);
        // The modifier runs in the child before the program starts, so only the program gets the
        // 400-byte file-size limit.
        m_cli->setChildProcessModifier([] {
            const rlimit limit{400, 400};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        m_cli->start(testpaths::cli(), {"measure", unitAddress, "--channels", "smu1", "--output", file});
        QCOMPARE(finish(), 4);

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // At most 400 bytes, ending at a newline: the file holds no part of a row.
        QVERIFY(bytes.size() <= 400 && bytes.endsWith('\n'));
        const QStringList lines = fileLines(file);
        QVERIFY(lines.size() >= 2);
        for (const QString& line : lines) {
            // Eight commas means nine cells: the header and every row have the full single-unit
            // layout.
            QCOMPARE(line.count(QLatin1Char(',')), 8);
        }
        QTRY_VERIFY2(m_sim->commandLog().contains(QStringLiteral("smu1 set enabled False")),
                     qPrintable(m_sim->commandLog().join(QLatin1Char('|'))));
        const QStringList log = m_sim->commandLog();
        QVERIFY(log.indexOf(QStringLiteral("smu1 set enabled False")) >
                log.indexOf(QStringLiteral("smu1 set enabled True")));
    }

    // Two units side by side: one row per pass with both units' readings on one time base,
    // and every unit's context; losing one switches the other off and names the one lost.
    void measureTakesSeveralUnitsSideBySide()
    {
        const QString first = QStringLiteral("127.0.0.2");
        const QString second = QStringLiteral("127.0.0.15");
        SimProcess one(first, {QStringLiteral("--no-noise")});
        SimProcess other(second,
                         {QStringLiteral("--no-noise"), QStringLiteral("--board-number"), QStringLiteral("1235")});
        QVERIFY(one.start() && other.start());
        const QString file = path("both.csv");
        QCOMPARE(runCli({"measure", first, second, "--smu1-voltage", "1", "--count", "5", "--output", file}), 0);
        const QStringList lines = fileLines(file);
        QCOMPARE(lines.size(), 6);
        // Timestamp and Elapsed, then six readings per unit, each prefixed by its serial number,
        // then Status: 2 + 12 + 1 = 15 cells.
        QStringList header{QStringLiteral("Timestamp"), QStringLiteral("Elapsed (s)")};
        for (const char* serial : {"R4417-1234", "R4417-1235"}) {
            for (const char* reading : {"SMU 1 Voltage (V)", "SMU 1 Current (A)", "SMU 2 Voltage (V)",
                                        "SMU 2 Current (A)", "Vsense 1 Voltage (V)", "Vsense 2 Voltage (V)"}) {
                header << QLatin1String(serial) + QLatin1Char(' ') + QLatin1String(reading);
            }
        }
        QCOMPARE(lines.first(), (header << QStringLiteral("Status")).join(QLatin1Char(',')));
        for (const QString& line : lines.mid(1)) {
            const QStringList cells = line.split(QLatin1Char(','));
            QCOMPARE(cells.size(), 15);
            // 1 V over each simulator's 1 kOhm, in the columns of each unit.
            QCOMPARE(cells.at(2).toDouble(), 1.0);
            QCOMPARE(cells.at(8).toDouble(), 1.0);
            QCOMPARE(cells.at(9).toDouble(), 0.001);
        }
        // The context has one entry per unit, in the order the addresses were given.
        const QJsonArray units = jsonFile(file + QStringLiteral(".json")).value("units").toArray();
        QCOMPARE(units.size(), 2);
        QCOMPARE(units.at(1).toObject().value("column_prefix").toString(), QStringLiteral("R4417-1235"));
        QCOMPARE(units.at(1).toObject().value("unit").toObject().value("address").toString(), second);

        const QString lostFile = path("one-lost.csv");
        // No count is given, so this run goes on until the second simulator is stopped.
        startCli({"measure", first, second, "--output", lostFile});
        QVERIFY(QTest::qWaitFor([&] { return fileLines(lostFile).size() >= 3; }, 10000));
        other.stop();
        QCOMPARE(finish(), 3);
        const QString messages = err();
        QVERIFY2(messages.contains(QStringLiteral("communication with the unit R4417-1235 at %1 failed").arg(second)),
                 qPrintable(messages));
        // A set command gets no reply: the unit may read it after the program has ended.
        const auto switchedOffLast = [&one] {
            const QStringList log = one.commandLog();
            // The unit that stayed must have heard smu1 switched off after its last switch-on.
            return log.lastIndexOf(QStringLiteral("smu1 set enabled False")) >
                   log.lastIndexOf(QStringLiteral("smu1 set enabled True"));
        };
        QTRY_VERIFY2(switchedOffLast(), qPrintable(one.commandLog().join(QLatin1Char('|'))));
    }

    void aUnitLostDuringMeasureEndsIt()
    {
        QVERIFY(startUnit());
        const QString file = path("lost.csv");
        startCli({"measure", unitAddress, "--channels", "smu1", "--output", file});
        QVERIFY(QTest::qWaitFor([&] { return fileLines(file).size() >= 3; }, 10000));
        // Stopping the only unit mid-run must end the program with the communication code 3.
        m_sim->stop();
        QCOMPARE(finish(), 3);
        QVERIFY(err().contains(QLatin1String("communication with the unit failed")));
    }

    void aReaderThatGoesAwayEndsMeasureWithTheChannelsOff()
    {
        QVERIFY(startUnit());
        // As in a lab script: the reader takes its lines and goes.
        const QString pipeline = QStringLiteral("'%1' measure %2 --channels smu1,vsense1 | head -n 3; "
                                                "exit ${PIPESTATUS[0]}")
                                     .arg(testpaths::cli(), unitAddress);
        startCli({QStringLiteral("-c"), pipeline}, QStringLiteral("bash"));
        QCOMPARE(finish(), 4);
        // Exactly the three lines head passed on reach the test.
        QCOMPARE(out().count(QLatin1Char('\n')), 3);
        QVERIFY(err().contains(QLatin1String("cannot write to standard output")));
        QTRY_COMPARE(m_sim->lastCommands(3),
                     (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    void aLimitTripIsReported()
    {
        QVERIFY(startUnit(unitAddress, {QStringLiteral("--load-smu1"), QStringLiteral("resistor:10")}));
        // Asks for 50 samples, but the trip ends the run with 5 after the header and a single row.
        QCOMPARE(runCli({"measure", unitAddress, "--smu1-voltage", "2", "--smu1-ilimit", "0.001", "--count", "50"}), 5);
        QVERIFY(err().contains(QLatin1String("SMU 1 exceeded its limit and was switched off")));
        // Standard output holds the header and the one row, because no --output is given.
        const QStringList lines = out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The pass that found the trip measured nothing, and says so.
        QCOMPARE(lines.at(1).section(QLatin1Char(','), 2), QStringLiteral(",,,,,,SMU 1 limit tripped (switched off)"));
    }

    void ivWritesTheCurveInTheIvTabsLayout_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("header");

        QTest::newRow("no label") << QStringList{} << "Measurement 1 Voltage (V),Measurement 1 Current (A)";
        QTest::newRow("a label") << QStringList{"--label", "Dark"} << "Dark Voltage (V),Dark Current (A)";
    }

    void ivWritesTheCurveInTheIvTabsLayout()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, header);
        QVERIFY(startUnit());
        const QString file = path("curve.csv");
        QCOMPARE(runCli(QStringList{"iv", unitAddress, "--start", "0", "--end", "0.5", "--step", "0.1", "--range", "2",
                                    "--output", file} +
                        extra),
                 0);
        const QStringList lines = fileLines(file);
        // From 0 to 0.5 V in 0.1 V steps gives six points plus the header; the third line is the
        // second point, 0.1 V and 0.0001 A.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.first(), header);
        QCOMPARE(lines.at(2), QStringLiteral("0.1,0.0001"));
        QCOMPARE(lines.last(), QStringLiteral("0.5,0.0005"));
        const QString progress = err();
        QVERIFY(progress.contains(QLatin1String("point 1 of 6: 0.0 V, 0.0 A")));
        QVERIFY(progress.contains(QLatin1String("point 6 of 6: 0.5 V, 0.0005 A")));
        // After the sweep, SMU 1 is switched off, then both SMUs are set to 0 V.
        QTRY_COMPARE(m_sim->lastCommands(3),
                     (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"}));
    }

    void ivFamilyWritesOneBlockOfColumnsPerSecondaryVoltage_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("lastRow");

        // Each curve names the channel that held its voltage.
        QTest::newRow("no label")
            << QStringList{}
            << "Measurement 1 (SMU 2 = 0.000 V) Voltage (V),Measurement 1 (SMU 2 = 0.000 V) Current (A),"
               "Measurement 2 (SMU 2 = 0.500 V) Voltage (V),Measurement 2 (SMU 2 = 0.500 V) Current (A)"
            << "0.5,0.0005,0.5,0.0005";
        QTest::newRow("a label and the secondary current")
            << QStringList{"--label", "R", "--secondary-current"}
            << "R (SMU 2 = 0.000 V) Voltage (V),R (SMU 2 = 0.000 V) Current (A),"
               "R (SMU 2 = 0.000 V) Secondary Voltage (V),R (SMU 2 = 0.000 V) Secondary Current (A),"
               "R (SMU 2 = 0.500 V) Voltage (V),R (SMU 2 = 0.500 V) Current (A),"
               "R (SMU 2 = 0.500 V) Secondary Voltage (V),R (SMU 2 = 0.500 V) Secondary Current (A)"
            << "0.5,0.0005,0.0,0.0,0.5,0.0005,0.5,0.0005";
        QTest::newRow("SMU 2 sweeps, SMU 1 holds") << QStringList{"--source", "2", "--label", "G"}
                                                   << "G (SMU 1 = 0.000 V) Voltage (V),G (SMU 1 = 0.000 V) Current (A),"
                                                      "G (SMU 1 = 0.500 V) Voltage (V),G (SMU 1 = 0.500 V) Current (A)"
                                                   << "0.5,0.0005,0.5,0.0005";
    }

    void ivFamilyWritesOneBlockOfColumnsPerSecondaryVoltage()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, header);
        QFETCH(QString, lastRow);
        QVERIFY(startUnit());
        const QString file = path("family.csv");
        QCOMPARE(runCli(QStringList{"iv", unitAddress, "--start", "0", "--end", "0.5", "--step", "0.5", "--range", "2",
                                    "--secondary-start", "0", "--secondary-end", "0.5", "--secondary-step", "0.5",
                                    "--output", file} +
                        extra),
                 0);
        const QStringList lines = fileLines(file);
        // Two points per curve: a header and two rows, with the curves side by side in column
        // blocks.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), header);
        QCOMPARE(lines.last(), lastRow);
        const QString progress = err();
        QVERIFY(progress.contains(QLatin1String("curve 1 of 2, point 1 of 2: 0.0 V, 0.0 A")));
        QVERIFY(progress.contains(QLatin1String("curve 2 of 2, point 2 of 2: 0.5 V, 0.0005 A")));
        // Both SMUs must end switched off and at 0 V, and the log must show that SMU 2 held 0.5 V
        // for the second curve.
        QTRY_COMPARE(m_sim->lastCommands(4), (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                          "smu2 set enabled False", "smu2 set voltage 0.0"}));
        QVERIFY(m_sim->commandLog().contains(QStringLiteral("smu2 set voltage 0.5")));
    }

    void ivFamilyOptionsAreCheckedBeforeTheUnitIsOpened_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("end missing") << QStringList{"--secondary-start", "0", "--secondary-step", "1"}
                                     << "--secondary-start, --secondary-end and --secondary-step go together";
        QTest::newRow("with a held voltage") << QStringList{"--secondary",     "1", "--secondary-start", "0",
                                                            "--secondary-end", "1", "--secondary-step",  "1"}
                                             << "--secondary holds one voltage";
        QTest::newRow("beyond the bounds")
            << QStringList{"--secondary-start", "0", "--secondary-end", "12", "--secondary-step", "1"}
            << "The secondary end voltage must be from -10.5 V to 10.5 V, not 12.0 V.";
    }

    void ivFamilyOptionsAreCheckedBeforeTheUnitIsOpened()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Nothing listens at this address: a refusal must come before any attempt.
        QCOMPARE(runCli(QStringList{"iv", deadAddress} + arguments), 2);
        QVERIFY2(err().contains(message), qPrintable(err()));
    }

    void ctrlCDuringIvStopsTheSweepAndWritesWhatItMeasured()
    {
        QVERIFY(startUnit());
        const QString file = path("stopped.csv");
        // From 0 to 1 V in 0.1 V steps gives 11 points, with a settle time that leaves room for
        // the interrupt.
        startCli(
            {"iv", unitAddress, "--start", "0", "--end", "1", "--step", "0.1", "--settle", "0.2", "--output", file});
        // Interrupts after two measurements, so the file must hold the header and at least two
        // points, but fewer than all eleven.
        QVERIFY(QTest::qWaitFor([&] { return m_sim->commandLog().count(QStringLiteral("smu1 measure")) >= 2; }, 10000));
        interrupt();
        QCOMPARE(finish(), 130);
        const QStringList lines = fileLines(file);
        QVERIFY2(lines.size() >= 3 && lines.size() < 12, qPrintable(lines.join(QLatin1Char('|'))));
        QTRY_COMPARE(m_sim->lastCommands(3),
                     (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"}));
    }

    void aFailedSweepKeepsItsPointsAndSwitchesOff()
    {
        // Six commands open the unit, five set the sweep up; the second point's measurement
        // gets no reply.
        QVERIFY(startUnit(unitAddress, {QStringLiteral("--drop-after"), QStringLiteral("14")}));
        const QString file = path("failed.csv");
        // Without the context file's reads, which would come first.
        QCOMPARE(runCli({"iv", unitAddress, "--range", "1", "--no-context", "--output", file}), 3);
        // The header and the one point measured before the failure.
        QCOMPARE(fileLines(file).size(), 2);
        QVERIFY(err().contains(QLatin1String("The 1 points measured before the failure were written.")));
        QTRY_COMPARE(m_sim->lastCommands(3),
                     (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"}));
    }

    // The disk is "full" past `room` bytes: every whole-file save leaves the old file as it
    // was, says why, ends with exit 4 and puts the data on the terminal instead.
    void aSaveThatDoesNotFitKeepsTheOldFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("printed");
        // 0 bytes lets nothing in; 60 bytes ends the write partway through a row. Either way, the
        // old content must survive.
        QTest::newRow("iv, nothing fits") << QStringList{"iv", "--end", "0.2", "--step", "0.1"} << 0
                                          << "Measurement 1 Voltage (V),Measurement 1 Current (A)\n0.0,0.0\n";
        QTest::newRow("iv, cut mid-number") << QStringList{"iv", "--end", "0.2", "--step", "0.1"} << 60
                                            << "Measurement 1 Voltage (V),Measurement 1 Current (A)\n0.0,0.0\n";
        QTest::newRow("measure, header and first row") << QStringList{"measure", "--count", "3"} << 100
                                                       << "Timestamp,Elapsed (s),SMU 1 Voltage (V),SMU 1 Current (A)";
    }
    void aSaveThatDoesNotFitKeepsTheOldFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, room);
        QFETCH(QString, printed);
        const QString address = QStringLiteral("127.0.0.244");
        QVERIFY(startUnit(address));
        const QString file = path("kept.csv");
        QFile::remove(file);
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("yesterday's run\n");
        old.close();
        m_cli = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_cli->setProcessEnvironment(environment);
        // room is captured by value, so the child gets the row's limit in bytes.
        m_cli->setChildProcessModifier([room] {
            const rlimit limit{static_cast<rlim_t>(room), static_cast<rlim_t>(room)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        // The address goes after the command name, and --output is appended.
        arguments.insert(1, address);
        m_cli->start(testpaths::cli(), arguments << "--output" << file);
        QCOMPARE(finish(), 4);
        QCOMPARE(fileLines(file), QStringList{"yesterday's run"});
        // kept.csv must be the only file with "kept" in its name, hidden ones included, so no
        // partly written copy is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*kept*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kept.csv")});
        const QString messages = err();
        QVERIFY2(messages.contains(QStringLiteral("cannot write %1: File too large").arg(file)), qPrintable(messages));
        // The printed data may go to either stream, so both are searched.
        QVERIFY2((out() + messages).contains(printed), qPrintable(messages));
        if (arguments.first() == QLatin1String("measure")) {
            // Where the measured row went, not just that none was recorded.
            QVERIFY2(messages.contains(QLatin1String("0 samples recorded. 1 more measured went to the terminal")),
                     qPrintable(messages));
        }
        // The last switch-off must come after the last switch-on.
        const auto switchedOffLast = [this] {
            const QStringList log = m_sim->commandLog();
            return log.lastIndexOf(QStringLiteral("smu1 set enabled False")) >
                   log.lastIndexOf(QStringLiteral("smu1 set enabled True"));
        };
        QTRY_VERIFY(switchedOffLast());
    }

    void aMeasureThatRecordsNothingLeavesTheFileAsItWas()
    {
        // Six commands open the unit and one switches SMU 1 on; the first measurement gets
        // no reply.
        const QString address = QStringLiteral("127.0.0.245");
        QVERIFY(startUnit(address, {QStringLiteral("--drop-after"), QStringLiteral("7")}));
        const QString file = path("untouched.csv");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("yesterday's run\n");
        old.close();
        // Without the context file's reads, which would come first.
        QCOMPARE(runCli({"measure", address, "--no-context", "--output", file}), 3);
        // SMU 1 was switched on, yet the file keeps its old line, because no sample was recorded.
        QVERIFY(m_sim->commandLog().contains(QStringLiteral("smu1 set enabled True")));
        QCOMPARE(fileLines(file), QStringList{"yesterday's run"});
        QVERIFY(err().contains(QLatin1String("0 samples recorded.")));
    }

    // Standard output sent to a file that stops growing: whole rows only, and the real cause.
    void standardOutputToAFullFileKeepsWholeRows()
    {
        const QString address = QStringLiteral("127.0.0.246");
        QVERIFY(startUnit(address));
        const QString file = path("redirected.csv");
        QFile::remove(file);
        m_cli = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_cli->setProcessEnvironment(environment);
        // Standard output itself goes to the file, under a 1024-byte limit, while all four
        // channels are measured.
        m_cli->setStandardOutputFile(file);
        m_cli->setChildProcessModifier([] {
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        m_cli->start(testpaths::cli(), {"measure", address, "--channels", "smu1,smu2,vsense1,vsense2"});
        QCOMPARE(finish(), 4);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY2(bytes.endsWith('\n'), bytes.right(40).constData());
        for (const QString& line : fileLines(file)) {
            // Every line keeps the nine-cell layout, and the file ends at a newline, so no row was
            // cut.
            QCOMPARE(line.count(QLatin1Char(',')), 8);
        }
        QVERIFY2(err().contains(QLatin1String("cannot write to standard output: File too large")), qPrintable(err()));
        QTRY_COMPARE(m_sim->lastCommands(4), unitcommands::ALL_CHANNELS_OFF);
    }

    // The unit gone, the switch-off names only what it tried, and the run's channels it
    // could not try.
    void aSwitchOffFailureNamesTheChannelsItTried()
    {
        const QString address = QStringLiteral("127.0.0.213");
        QVERIFY(startUnit(address));
        const QString file = path("gone.csv");
        // Two SMUs and no Vsense channel, so the failure message may name only smu1 and smu2.
        startCli({"measure", address, "--channels", "smu1,smu2", "--output", file});
        QVERIFY(QTest::qWaitFor([&] { return fileLines(file).size() >= 3; }, 10000));
        m_sim->stop();
        QCOMPARE(finish(), 3);
        const QString messages = err();
        QVERIFY2(messages.contains(QLatin1String("could not switch smu1 off: ")), qPrintable(messages));
        QVERIFY2(messages.contains(QLatin1String("; smu2 not tried, as the unit no longer answers")),
                 qPrintable(messages));
        QVERIFY2(!messages.contains(QLatin1String("vsense")), qPrintable(messages));
    }

    // Once the switch-on has gone out, a signal switches the channel off again and says so,
    // however the signal and the command's exchange overlap.
    void aSignalAfterSetSwitchedOnSwitchesOffAgain()
    {
        const QString address = QStringLiteral("127.0.0.214");
        int caught = 0;
        // The timing of the signal against the exchange varies, so the test makes up to ten
        // attempts and stops once three have been caught.
        for (int attempt = 0; attempt < 10 && caught < 3; ++attempt) {
            QVERIFY(startUnit(address));
            startCli({"set", address, "smu1", "enabled", "on"});
            QVERIFY(QTest::qWaitFor(
                [&] { return m_sim->commandLog().contains(QStringLiteral("smu1 set enabled True")); }, 10000));
            interrupt();
            const int code = finish();
            const QStringList log = m_sim->commandLog();
            // Done before the signal came (or so late that the program was already ending
            // and the signal's default action ended it): the channel is meant to be on.
            if (code == 0 || (m_cli->state() == QProcess::NotRunning && m_cli->exitStatus() == QProcess::CrashExit)) {
                QCOMPARE(log.last(), QStringLiteral("smu1 set enabled True"));
                continue;
            }
            // Otherwise the program must end with 130, switch smu1 off again, and say so, without
            // the message for a signal that came before anything was switched on.
            ++caught;
            QCOMPARE(code, 130);
            QTRY_COMPARE(m_sim->commandLog().last(), QStringLiteral("smu1 set enabled False"));
            const QString messages = err();
            QVERIFY2(messages.contains(QLatin1String("Interrupted: switching smu1 off again.")), qPrintable(messages));
            QVERIFY2(!messages.contains(QLatin1String("before anything was switched on")), qPrintable(messages));
        }
        QVERIFY2(caught > 0, "no signal arrived while the command was under way");
    }

    // The simulator's own example: the unit's serial port linked from /tmp.
    void anExplicitSerialPortMayLieOutsideDev()
    {
        // Any link left from an earlier run is removed, so the simulator can create it afresh.
        const QString link = path("unit-port");
        QFile::remove(link);
        QVERIFY(startUnit(QStringLiteral("127.0.0.215"), {QStringLiteral("--serial"), link}));
        QCOMPARE(runCli({"info", "--serial", link}), 0);
        // Given as --serial, the link must be reported with an address under /dev/.
        QVERIFY2(out().contains(QLatin1String("Address: /dev/")), qPrintable(err()));
        QCOMPARE(runCli({"set", "--serial=" + link, "smu1", "voltage", "-0.5"}), 0);
        // Heard once its bytes have crossed the paced line, maybe after the program ended.
        QTRY_VERIFY(m_sim->commandLog().contains(QStringLiteral("smu1 set voltage -0.5")));
        // Without --serial the address follows the rule, and the message says what to do.
        QCOMPARE(runCli({"info", link}), 3);
        QVERIFY2(err().contains(QStringLiteral("given as --serial %1").arg(link)), qPrintable(err()));
        QCOMPARE(runCli({"info", "--serial", path("no-such-port")}), 2);
    }

    // A unit on a real serial port that answers junk: the port was opened as a port, so the
    // advice to give it as --serial would mislead.
    void aFailureOnASerialPortGivesNoSerialAdvice()
    {
        const QString link = path("junk-port");
        QFile::remove(link);
        QVERIFY(
            startUnit(QStringLiteral("127.0.0.17"), {QStringLiteral("--serial"), link, QStringLiteral("--serial-baud"),
                                                     QStringLiteral("0"), QStringLiteral("--junk")}));
        QCOMPARE(runCli({"info", "--serial", link}), 3);
        const QString messages = err();
        // The port was opened as given with --serial, so no message may mention --serial.
        QVERIFY2(!messages.contains(QLatin1String("--serial")), qPrintable(messages));
    }

    void channelsOfAHalfBoardThatAreNotFittedAreRefused()
    {
        QVERIFY(startUnit(halfBoardAddress, {QStringLiteral("--board"), QStringLiteral("half")}));
        // smu2 is refused with 2 on the half board, and so is an iv with a secondary voltage.
        QCOMPARE(runCli({"measure", halfBoardAddress, "--channels", "smu1,smu2"}), 2);
        QVERIFY(err().contains(QStringLiteral("smu2 is not fitted on the half board at %1").arg(halfBoardAddress)));
        QCOMPARE(runCli({"iv", halfBoardAddress, "--secondary", "0.5"}), 2);
        // Only the opening of the unit reached it.
        QVERIFY(!m_sim->commandLog().contains(QStringLiteral("smu2 set enabled True")));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
