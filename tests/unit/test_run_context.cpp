/*
 * Checks how the program writes times, sample rows, the JSON context file beside each data file,
 * the settings journal's recordings and the long I/V curve table. Most tests write into one shared
 * temporary directory under a file name of their own. Tests that need an empty directory, or that
 * leave odd entries behind, make a directory of their own. ZoneScope pins the local time zone for
 * a test, so written offsets can be compared as literal text. measurementRun builds one run
 * context, and several tests change a copy of it before writing.
 */
#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "KelvraFileFunctions/RunContextFile.h"
#include "KelvraFileFunctions/SampleTable.h"
#include "models/SettingsJournal.h"
#include "support/TestFiles.h"
#include "util/Failures.h"
#include "util/IsoTime.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using testfiles::jsonFile;

namespace {

// 2026-12-17 20:17:09.123 UTC.
constexpr qint64 winterMoment = 1797538629123LL;
// 2026-07-01 12:00:00.007 UTC.
constexpr qint64 summerMoment = 1782907200007LL;

// Sets TZ for the lifetime of the object and restores the previous value afterwards, or unsets it
// if it was unset before. Copying is deleted so that two objects can never both restore the same
// saved state.
class ZoneScope {
public:
    // m_had is read separately because qgetenv returns an empty array both for an unset TZ and for
    // an empty one, and the destructor must tell those apart.
    explicit ZoneScope(const QByteArray& zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library re-read TZ now, so the very next local-time conversion already
        // uses the new zone.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had) {
            qputenv("TZ", m_old);
        } else {
            qunsetenv("TZ");
        }
        // Called again after restoring, so later tests convert in the original zone.
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

// A file that cannot be opened yields the marker text instead of an empty array, so a failed
// comparison shows the cause rather than an empty value.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every field is fixed except the board, which tests set to "half" to see channels reported as not
// fitted.
models::UnitIdentity unit(const QString& board = QStringLiteral("full"))
{
    return {QStringLiteral("R4417-77"),
            board,
            QStringLiteral("1.2.0"),
            QStringLiteral("2.4.1"),
            QStringLiteral("02:00:00:00:00:4d"),
            QStringLiteral("127.0.0.9"),
            8888};
}

// A finished run of 2500 ms whose settings snapshot is taken at its start. The settings use the
// unit's keys (smu1.i_limit, smu1.osr, unit.fan_mode), and the context file is expected to write
// them under its own names (current_limit, samples_per_reading, fan).
models::RunContext measurementRun()
{
    models::RunContext context;
    context.front_end = QStringLiteral("quillon-cli measure");
    context.unit = unit();
    context.start_ms = winterMoment;
    context.end_ms = winterMoment + 2500;
    context.settings_ms = winterMoment;
    context.settings = {{QStringLiteral("smu1.enabled"), true},   {QStringLiteral("smu1.voltage"), 1.5},
                        {QStringLiteral("smu1.i_range"), 2},      {QStringLiteral("smu1.full_scale_current"), 0.02},
                        {QStringLiteral("smu1.i_limit"), 0.0225}, {QStringLiteral("smu1.v_limit"), 10.0},
                        {QStringLiteral("smu1.osr"), 5},          {QStringLiteral("vsense1.enabled"), false},
                        {QStringLiteral("unit.fan_mode"), true}};
    // Each change is stamped in epoch milliseconds. The file turns it into an elapsed time from
    // start_ms: 1250 ms becomes 1.25 s. It also writes it as a local time, so in the Berlin test
    // the +2000 change reads two seconds after the start, at 21:17:11.123+01:00.
    context.changes = {{winterMoment + 1250, QStringLiteral("smu1.i_limit"), 0.001},
                       {winterMoment + 2000, QStringLiteral("smu1.enabled"), false}};
    return context;
}

}  // namespace

// The files of our own formats and the context beside every data file, as a reader sees them.
class TestRunContext : public QObject {
    Q_OBJECT

private:
    // Shared by all test functions and removed with the test object. Each test uses a distinct
    // file name so that earlier files cannot affect later ones.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The rows cover UTC written as +00:00 rather than Z, one zone at both of its offsets, an
    // offset that is not a whole hour, and a negative offset that moves the local date back one
    // day.
    void timesAreLocalWithTheirOffsetAndMilliseconds_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC: +00:00, not Z") << QByteArray("UTC") << winterMoment << "2026-12-17T20:17:09.123+00:00";
        QTest::newRow("Berlin in winter")
            << QByteArray("Europe/Berlin") << winterMoment << "2026-12-17T21:17:09.123+01:00";
        QTest::newRow("Berlin in summer")
            << QByteArray("Europe/Berlin") << summerMoment << "2026-07-01T14:00:00.007+02:00";
        QTest::newRow("half an hour west")
            << QByteArray("America/St_Johns") << winterMoment << "2026-12-17T16:47:09.123-03:30";
        // The moment is parsed from UTC text. Ten hours before 05:00:00.999 is 19:00:00.999 of the
        // previous local day, with the milliseconds kept.
        QTest::newRow("the previous day")
            << QByteArray("Pacific/Honolulu")
            << QDateTime::fromString("2026-12-18T05:00:00.999Z", Qt::ISODateWithMs).toMSecsSinceEpoch()
            << "2026-12-17T19:00:00.999-10:00";
    }
    void timesAreLocalWithTheirOffsetAndMilliseconds()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, moment);
        QFETCH(QString, text);
        // Constructed before formatting and kept until the function returns, so both the format
        // and the parse run in the row's zone.
        const ZoneScope scope(zone);
        QCOMPARE(util::isoTimestamp(moment), text);
        // Read back, it is the same moment to the millisecond.
        QCOMPARE(util::parseIsoTimestamp(text), std::optional<qint64>(moment));
    }

    // The measured flags decide whether a cell is empty or holds a number, so a channel that was
    // read as zero is told apart from one that was off. The elapsed cell is time_ms minus the
    // start passed to row(), in seconds: 1234 ms gives "1.234", 5 ms "0.005" and 0 ms "0.0".
    void aSampleRowSaysWhatWasMeasured_data()
    {
        QTest::addColumn<models::AllSmuData>("sample");
        QTest::addColumn<QStringList>("cells");

        models::AllSmuData both;
        both.time_ms = winterMoment + 1234;
        both.smu1 = {1.5, 0.0015};
        both.vs1 = 0.0;  // measured, and truly zero
        both.measured.smu1 = true;
        both.measured.vs1 = true;
        QTest::newRow("channels that were off are empty, a zero reading is 0.0")
            << both << QStringList{"1.234", "1.5", "0.0015", "", "", "0.0", "", ""};

        models::AllSmuData tripped;
        tripped.time_ms = winterMoment + 5;
        tripped.smu2 = {0.5, 1e-05};
        tripped.measured.smu2 = true;
        tripped.tripped.smu1 = true;
        // Only smu2 was measured, so its two cells are filled; the trip of smu1 shows up in the
        // status cell alone.
        QTest::newRow("a trip names its channel")
            << tripped << QStringList{"0.005", "", "", "0.5", "1e-05", "", "", "SMU 1 limit tripped (switched off)"};

        models::AllSmuData twoTrips;
        twoTrips.time_ms = winterMoment;
        // Positional initialisation; judging by the expected status, the first two flags are SMU 1
        // and SMU 2. Their messages are joined by "; " in that order.
        twoTrips.tripped = {true, true, false, false};
        QTest::newRow("two trips")
            << twoTrips
            << QStringList{"0.0", "", "", "",
                           "",    "", "", "SMU 1 limit tripped (switched off); SMU 2 limit tripped (switched off)"};
    }
    void aSampleRowSaysWhatWasMeasured()
    {
        QFETCH(models::AllSmuData, sample);
        QFETCH(QStringList, cells);
        // UTC keeps the expected timestamp independent of the machine's zone; the first cell is
        // still compared through isoTimestamp rather than as literal text.
        const ZoneScope scope("UTC");
        const QString path = m_dir.filePath(QStringLiteral("row.csv"));
        // A table is a list of rows: the header first, then one sample row whose elapsed time
        // counts from winterMoment.
        files::saveToFile({files::SampleTable::header(), files::SampleTable::row(sample, winterMoment)}, path);
        const QStringList lines = QString::fromUtf8(contents(path)).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("Timestamp,Elapsed (s),SMU 1 Voltage (V),SMU 1 Current (A),"
                                             "SMU 2 Voltage (V),SMU 2 Current (A),Vsense 1 Voltage (V),"
                                             "Vsense 2 Voltage (V),Status"));
        // Splitting on commas is enough here because no expected cell contains a comma; the
        // two-trip status uses semicolons.
        const QStringList written = lines.at(1).split(QLatin1Char(','));
        QCOMPARE(written.first(), util::isoTimestamp(sample.time_ms));
        QCOMPARE(written.mid(1), cells);
    }

    void theContextFileNamesUnitTimesAndSettings()
    {
        // A zone with a non-zero offset shows that start, end and change times are written as
        // local time with their offset.
        const ZoneScope scope("Europe/Berlin");
        const QString data = m_dir.filePath(QStringLiteral("run.csv"));
        files::RunContextFile::write(measurementRun(), data);
        // The context path is the data path with ".json" appended, while the data_file field holds
        // only the bare file name.
        QCOMPARE(files::RunContextFile::pathFor(data), data + QStringLiteral(".json"));
        const QJsonObject context = jsonFile(data + QStringLiteral(".json"));

        QCOMPARE(context.value("data_file").toString(), QStringLiteral("run.csv"));
        QCOMPARE(context.value("program").toObject().value("version").toString(), QStringLiteral("2.0.2"));
        QCOMPARE(context.value("program").toObject().value("front_end").toString(),
                 QStringLiteral("quillon-cli measure"));
        const QJsonObject unitObject = context.value("unit").toObject();
        QCOMPARE(unitObject.value("serial_number").toString(), QStringLiteral("R4417-77"));
        QCOMPARE(unitObject.value("firmware").toString(), QStringLiteral("2.4.1"));
        QCOMPARE(unitObject.value("port").toInt(), 8888);
        QCOMPARE(context.value("start").toString(), QStringLiteral("2026-12-17T21:17:09.123+01:00"));
        // end_ms is 2500 ms after the start, so .123 becomes .623 two seconds later.
        QCOMPARE(context.value("end").toString(), QStringLiteral("2026-12-17T21:17:11.623+01:00"));
        QVERIFY(context.value("complete").toBool());

        const QJsonObject smu1 = context.value("channels").toObject().value("smu1").toObject();
        QCOMPARE(smu1.value("voltage").toDouble(), 1.5);
        QCOMPARE(smu1.value("current_range").toInt(), 2);
        QCOMPARE(smu1.value("full_scale_current").toDouble(), 0.02);
        QCOMPARE(smu1.value("current_limit").toDouble(), 0.0225);
        // The run's osr setting of 5 is expected to appear as 2048 samples per reading, not as the
        // raw setting value.
        QCOMPARE(smu1.value("samples_per_reading").toInt(), 2048);
        QVERIFY(smu1.value("enabled").toBool());
        // What nobody read or set is not guessed.
        const QJsonObject smu2 = context.value("channels").toObject().value("smu2").toObject();
        QVERIFY(smu2.value("voltage").isNull());
        QVERIFY(smu2.value("enabled").isNull());
        // unit.fan_mode from the settings appears under unit_settings as fan.
        QCOMPARE(context.value("unit_settings").toObject().value("fan").toBool(), true);

        const QJsonArray changes = context.value("changes").toArray();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).toObject().value("setting").toString(), QStringLiteral("smu1.current_limit"));
        QCOMPARE(changes.at(0).toObject().value("value").toDouble(), 0.001);
        QCOMPARE(changes.at(0).toObject().value("elapsed_s").toDouble(), 1.25);
        QCOMPARE(changes.at(1).toObject().value("time").toString(), QStringLiteral("2026-12-17T21:17:11.123+01:00"));
        // With no sweeps in the context, the key is left out altogether rather than written as an
        // empty array.
        QVERIFY(!context.contains("sweeps"));
    }

    // Clearing end_ms stands for a stream that is still running: end is written as null and
    // complete as false. A .txt data file shows that ".json" is appended to any extension.
    void aHalfBoardSaysWhatIsNotFittedAndARunningStreamIsNotComplete()
    {
        models::RunContext context = measurementRun();
        context.unit = unit(QStringLiteral("half"));
        context.end_ms.reset();
        const QString data = m_dir.filePath(QStringLiteral("half.txt"));
        files::RunContextFile::write(context, data);
        const QJsonObject written = jsonFile(data + QStringLiteral(".json"));
        QVERIFY(written.value("end").isNull());
        QVERIFY(!written.value("complete").toBool());
        const QJsonObject channels = written.value("channels").toObject();
        // For a channel the half board lacks, the object holds only "fitted": false, with no null
        // settings beside it.
        QCOMPARE(channels.value("smu2").toObject(), (QJsonObject{{"fitted", false}}));
        QCOMPARE(channels.value("vsense2").toObject(), (QJsonObject{{"fitted", false}}));
    }

    // The sweep index is given as a number and written as a channel name: source 2 becomes "smu2".
    // With step_secondary set, the other SMU is named as the secondary channel. A current range of
    // 0 is written as "auto".
    void aSweepContextHoldsThePlanAndEachCurve()
    {
        models::SweepRecord sweep;
        sweep.plan.voltage_source = 2;
        sweep.plan.start_voltage = -1.0;
        sweep.plan.end_voltage = 1.0;
        sweep.plan.step_voltage = 0.05;
        sweep.plan.settle_time = 0.1;
        sweep.plan.hysteresis = true;
        sweep.plan.current_range = 0;
        sweep.plan.step_secondary = true;
        sweep.plan.secondary_start = 0.0;
        sweep.plan.secondary_end = 1.0;
        sweep.plan.secondary_step = 0.5;
        sweep.plan.plot_label = QStringLiteral("Cell");
        sweep.unit = unit();
        sweep.start_ms = winterMoment;
        sweep.end_ms = winterMoment + 60000;
        models::RunContext context;
        context.front_end = QStringLiteral("quillon-cli iv");
        context.sweeps << sweep;
        // Curve k starts at data column 2k, and the file lists both of its columns. For k = 2 that
        // is [4, 5], with a secondary voltage of 0.5 × 2 = 1.0.
        for (int k = 0; k < 3; ++k) {
            models::CurveRecord curve;
            curve.number = k + 1;
            curve.column = 2 * k;
            curve.label = QStringLiteral("Cell (V2 = %1 V)").arg(0.5 * k);
            curve.secondary_voltage = 0.5 * k;
            curve.points = 81;
            // Refers to the first entry of context.sweeps.
            curve.sweep = 0;
            context.curves << curve;
        }
        const QString data = m_dir.filePath(QStringLiteral("family.csv"));
        files::RunContextFile::write(context, data);
        const QJsonObject written = jsonFile(data + QStringLiteral(".json"));
        const QJsonObject plan = written.value("sweeps").toArray().at(0).toObject();
        QCOMPARE(plan.value("source").toString(), QStringLiteral("smu2"));
        QCOMPARE(plan.value("secondary_channel").toString(), QStringLiteral("smu1"));
        QCOMPARE(plan.value("current_range").toString(), QStringLiteral("auto"));
        QCOMPARE(plan.value("settle_time").toDouble(), 0.1);
        QVERIFY(plan.value("hysteresis").toBool());
        QCOMPARE(plan.value("secondary_voltage").toObject().value("step").toDouble(), 0.5);
        const QJsonArray curves = written.value("curves").toArray();
        QCOMPARE(curves.size(), 3);
        QCOMPARE(curves.at(2).toObject().value("secondary_voltage").toDouble(), 1.0);
        QCOMPARE(curves.at(2).toObject().value("columns").toArray(), (QJsonArray{4, 5}));
        QCOMPARE(curves.at(2).toObject().value("sweep").toInt(), 0);
    }

    // The data come first: a context file that cannot be written fails on its own and
    // leaves what stands in its place as it was.
    void aContextFileThatCannotBeWrittenFailsAlone_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("read-only file in its place") << false;
        QTest::newRow("directory in its place") << true;
    }
    // A fresh directory per row means the entry listing at the end sees only what this row
    // produced.
    void aContextFileThatCannotBeWrittenFailsAlone()
    {
        QFETCH(bool, directory);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("kept.csv"));
        const QString sidecar = data + QStringLiteral(".json");
        if (directory) {
            // A directory at the sidecar's path cannot be replaced by a file, so the write must
            // fail.
            QVERIFY(QDir().mkdir(sidecar));
        } else {
            QFile file(sidecar);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"mine\": true}\n");
            file.close();
            // Read permission only, so the sidecar cannot be reopened for writing.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        // The failure has to surface as FileSystemError; the data file itself is never created
        // here.
        QVERIFY_THROWS_EXCEPTION(util::FileSystemError, files::RunContextFile::write(measurementRun(), data));
        if (directory) {
            QVERIFY(QFileInfo(sidecar).isDir());
        } else {
            QCOMPARE(contents(sidecar), QByteArray("{\"mine\": true}\n"));
        }
        // No half-written file is left beside it.
        const QStringList expected = directory ? QStringList{} : QStringList{QStringLiteral("kept.csv.json")};
        // QDir::Hidden also lists dot-files, which catches leftover temporary files. QDir::Files
        // leaves out the directory row's sidecar, so that row expects an empty list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    }

    // A stream that appends to a file keeps the context of the rows already there.
    void anAppendingRunKeepsTheEarlierRuns()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("log.csv"));
        // With no sidecar yet, runsOf returns an empty list rather than failing.
        QVERIFY(files::RunContextFile::runsOf(data).isEmpty());
        models::RunContext first = measurementRun();
        files::RunContextFile::write(first, data);
        models::RunContext second = measurementRun();
        second.start_ms += 60000;
        // The earlier runs are read before this write replaces the file, and then handed to it.
        files::RunContextFile::write(second, data, files::RunContextFile::runsOf(data));
        models::RunContext third = measurementRun();
        third.start_ms += 120000;
        files::RunContextFile::write(third, data, files::RunContextFile::runsOf(data));

        const QJsonObject written = jsonFile(data + QStringLiteral(".json"));
        QCOMPARE(written.value("start").toString(), util::isoTimestamp(third.start_ms));
        const QJsonArray earlier = written.value("earlier_runs").toArray();
        QCOMPARE(earlier.size(), 2);
        QCOMPARE(earlier.at(0).toObject().value("start").toString(), util::isoTimestamp(second.start_ms));
        QCOMPARE(earlier.at(1).toObject().value("start").toString(), util::isoTimestamp(first.start_ms));
        QVERIFY(!earlier.at(0).toObject().contains("earlier_runs"));
    }

    // Three contents that must not count as an earlier run: truncated JSON, an object whose format
    // field is not the expected one, and a JSON value that is not an object.
    void aContextFileNotOursOrBrokenIsNoEarlierRun_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("broken") << QByteArray("{\"format\": \"Kelvra Quillon run con");
        QTest::newRow("someone else's") << QByteArray("{\"format\": \"notes\", \"start\": \"today\"}");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
    }
    void aContextFileNotOursOrBrokenIsNoEarlierRun()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("log.txt"));
        QFile file(data + QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // runsOf gives an empty list for each of these, without throwing.
        QVERIFY(files::RunContextFile::runsOf(data).isEmpty());
    }

    // startRecording snapshots every value known so far, whether read or written, as the initial
    // settings. During the recording, only writes count as changes; reads just update the
    // journal's value. Writes after stop() are not recorded, and a recording that kept every
    // change reports itself complete.
    void aRecordingHoldsTheWritesWhileItRuns()
    {
        models::SettingsJournal journal;
        journal.read(QStringLiteral("smu1.voltage"), 0.5);
        journal.written(QStringLiteral("smu1.osr"), 5);
        const std::shared_ptr<models::SettingsRecording> recording = journal.startRecording();
        QCOMPARE(recording->initial().value(QStringLiteral("smu1.voltage")).toDouble(), 0.5);
        QCOMPARE(recording->initial().value(QStringLiteral("smu1.osr")).toInt(), 5);
        // A value read back is no change made during the run.
        journal.read(QStringLiteral("smu1.voltage"), 0.75);
        journal.written(QStringLiteral("smu1.voltage"), 1.0);
        QCOMPARE(recording->changes().size(), 1);
        QCOMPARE(recording->changes().at(0).key, QStringLiteral("smu1.voltage"));
        // The journal itself holds the latest write, separately from the recording.
        QCOMPARE(journal.value(QStringLiteral("smu1.voltage")).toDouble(), 1.0);
        recording->stop();
        journal.written(QStringLiteral("smu1.voltage"), 2.0);
        QCOMPARE(recording->changes().size(), 1);
        QVERIFY(recording->complete());
    }

    // The loop runs from 0 to LIMIT inclusive, which is LIMIT + 1 writes. The recording keeps
    // LIMIT of them and marks itself incomplete.
    void aRecordingSaysWhenItKeptNotAll()
    {
        models::SettingsJournal journal;
        const std::shared_ptr<models::SettingsRecording> recording = journal.startRecording();
        for (qsizetype k = 0; k <= models::SettingsRecording::LIMIT; ++k) {
            journal.written(QStringLiteral("smu1.voltage"), static_cast<double>(k));
        }
        QCOMPARE(recording->changes().size(), models::SettingsRecording::LIMIT);
        QVERIFY(!recording->complete());
    }

    // One row per point of each curve. A label containing a comma is quoted, and a curve without a
    // secondary voltage leaves that cell empty.
    void theLongLayoutHasOneRowPerPoint()
    {
        models::IVCurveMap plain{{0.0, 0.5}, {0.0, 5e-05}};
        models::IVCurveMap recorded{{0.0}, {1e-06}, {1.5}, {0.0015}};
        const files::Table table = files::IVCurveFile::longTable(
            {{1, QStringLiteral("Cell, dark"), std::nullopt, plain}, {2, QStringLiteral("Lit"), 1.5, recorded}});
        const QString path = m_dir.filePath(QStringLiteral("long.csv"));
        files::saveToFile(table, path);
        QCOMPARE(QString::fromUtf8(contents(path)),
                 QStringLiteral("Curve,Label,Secondary Voltage (V),Voltage (V),Current (A),Secondary Current (A)\n"
                                "1,\"Cell, dark\",,0.0,0.0,\n"
                                "1,\"Cell, dark\",,0.5,5e-05,\n"
                                "2,Lit,1.5,0.0,1e-06,0.0015\n"));
        // Without a recorded secondary current there is no such column.
        QCOMPARE(files::IVCurveFile::longTable({{1, QStringLiteral("A"), std::nullopt, plain}}).first().size(), 5);
    }
};

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestRunContext)
#include "test_run_context.moc"
