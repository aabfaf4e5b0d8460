/*
 * Exercises IVCurveFile in both directions: table turns labelled curves into a heading row plus
 * value rows, saveToFile writes it, and read or parse turn the text back into the same curves or
 * refuse it with a message naming line and column. Round trips use a QTemporaryDir and compare
 * labels and data exactly. The same file pins the family-label ending that
 * IVSweepPlan::secondaryLabel writes and splitSecondaryLabel reads back. It also pins
 * IVSweepProgress's remaining-time text for single sweeps and for families of curves.
 */
#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "models/IVSweepPlan.h"
#include "presenters/IVSweepProgress.h"
#include "support/TestHelpers.h"
#include "util/Failures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using files::IVCurveFile;
using Curve = IVCurveFile::Curve;

namespace {

// Builds a curve with the given voltages and currents and no secondary values.
models::IVCurveMap map(const QList<double>& voltage, const QList<double>& current)
{
    return models::IVCurveMap{voltage, current};
}

// Returns the message of the util::BadArgument that parse throws for text; the separator defaults
// to a comma.
QString refusal(const QString& text, QChar separator = QLatin1Char(','))
{
    return testhelpers::failureMessage<util::BadArgument>([&] { IVCurveFile::parse(text, separator); });
}

}  // namespace

class TestIVCurveFile : public QObject {
    Q_OBJECT

private slots:
    void savedCurvesReadBackExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "curves.csv";
        QTest::newRow("txt") << "curves.txt";
    }

    void savedCurvesReadBackExactly()
    {
        QFETCH(QString, name);
        // The three curves cover a value that needs seventeen significant digits to compare equal
        // after reading, a label holding a comma and double quotes, and a curve with no points.
        const QList<Curve> curves{
            {QStringLiteral("Measurement 1"), map({0.0, 0.30000000000000004, 1.0}, {1.5e-07, -2.25e-05, 0.001})},
            {QStringLiteral("Dark, \"cold\" (2)"), map({-1.0}, {0.0})},
            {QStringLiteral("Empty (3)"), map({}, {})}};
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        files::saveToFile(IVCurveFile::table(curves), path);
        const QList<Curve> read = IVCurveFile::read(path);
        // Curves come back in the order they were written, so index k matches on both sides.
        QCOMPARE(read.size(), curves.size());
        for (qsizetype k = 0; k < curves.size(); ++k) {
            QCOMPARE(read.at(k).label, curves.at(k).label);
            QCOMPARE(read.at(k).data, curves.at(k).data);
        }
    }

    void tableIsPaddedAtTheEnd()
    {
        const files::Table table = IVCurveFile::table(
            {{QStringLiteral("A"), map({1, 2, 3}, {4, 5, 6})}, {QStringLiteral("B"), map({7}, {8})}});
        // One heading row plus three value rows: the longest curve, A, sets the row count.
        QCOMPARE(table.size(), 4);
        QCOMPARE(table.at(0), (files::Row{QStringLiteral("A Voltage (V)"), QStringLiteral("A Current (A)"),
                                          QStringLiteral("B Voltage (V)"), QStringLiteral("B Current (A)")}));
        QCOMPARE(table.at(1), (files::Row{1.0, 4.0, 7.0, 8.0}));
        // The last row holds A's third point; B ended after its first, so its two cells are empty
        // strings.
        QCOMPARE(table.at(3), (files::Row{3.0, 6.0, QString(), QString()}));
    }

    void secondaryColumnsFollowTheirCurveAndReadBack()
    {
        models::IVCurveMap recorded = map({0.0, 0.5}, {1e-9, 2e-3});
        // Two secondary points, both at 1.5 V; the second pair is what table.at(2) carries in its
        // third and fourth cells.
        recorded.appendSecondary(1.5, 2e-8);
        recorded.appendSecondary(1.5, 3e-8);
        const QList<Curve> curves{{QStringLiteral("G (1) (V2 = 1.500 V)"), recorded},
                                  {QStringLiteral("Plain (2)"), map({0.0}, {0.0})}};
        const files::Table table = IVCurveFile::table(curves);
        // A curve's secondary columns come straight after its own voltage and current columns,
        // headed with its label plus "Secondary Voltage (V)" and "Secondary Current (A)"; the next
        // curve's columns move right by two.
        QCOMPARE(table.at(0),
                 (files::Row{QStringLiteral("G (1) (V2 = 1.500 V) Voltage (V)"),
                             QStringLiteral("G (1) (V2 = 1.500 V) Current (A)"),
                             QStringLiteral("G (1) (V2 = 1.500 V) Secondary Voltage (V)"),
                             QStringLiteral("G (1) (V2 = 1.500 V) Secondary Current (A)"),
                             QStringLiteral("Plain (2) Voltage (V)"), QStringLiteral("Plain (2) Current (A)")}));
        QCOMPARE(table.at(2), (files::Row{0.5, 2e-3, 1.5, 3e-8, QString(), QString()}));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("family.txt"));
        files::saveToFile(table, path);
        const QList<Curve> read = IVCurveFile::read(path);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).label, curves.at(0).label);
        QCOMPARE(read.at(0).data, recorded);
        QCOMPARE(read.at(1).data, curves.at(1).data);
        // A curve written without secondary columns reads back without them.
        QVERIFY(!read.at(1).data.hasSecondary());
    }

    void aCurveNamedLikeSecondaryColumnsStaysACurveOfItsOwn()
    {
        // Not right after a curve of that name: an ordinary curve, as any older file's.
        const QList<Curve> read = IVCurveFile::parse(
            QStringLiteral("A Secondary Voltage (V),A Secondary Current (A),A Voltage (V),A Current (A)\n"
                           "1,2,3,4\n"),
            QLatin1Char(','));
        // The "Secondary" columns come before any curve labelled "A", so they form a curve
        // labelled "A Secondary" and the file holds two curves.
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).label, QStringLiteral("A Secondary"));
        QCOMPARE(read.at(0).data, map({1}, {2}));
    }

    // A family's label names the channel that held the voltage; labels of files written
    // before it did ("(V2 = ...)") still read as families, of a channel not known.
    void familyLabelsNameTheHeldChannel_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<double>("volts");
        QTest::addColumn<QString>("ending");
        QTest::newRow("SMU 2 held") << 2 << 1.5 << " (SMU 2 = 1.500 V)";
        QTest::newRow("SMU 1 held, negative") << 1 << -0.25 << " (SMU 1 = -0.250 V)";
        // -1e-6 is printed with three decimals as "0.000", without a minus sign.
        QTest::newRow("a hair off zero") << 2 << -1e-6 << " (SMU 2 = 0.000 V)";
        // Held channel 0 writes the older "(V2 = ...)" ending, and splitting that ending gives
        // channel 0 back.
        QTest::newRow("channel not known: as files were written before") << 0 << 0.5 << " (V2 = 0.500 V)";
    }

    void familyLabelsNameTheHeldChannel()
    {
        QFETCH(int, held);
        QFETCH(double, volts);
        QFETCH(QString, ending);
        using models::IVSweepPlan;
        QCOMPARE(IVSweepPlan::secondaryLabel(held, volts), ending);
        const auto split = IVSweepPlan::splitSecondaryLabel(QStringLiteral("Gate (3)") + ending);
        QVERIFY(split.has_value());
        QCOMPARE(split->label, QStringLiteral("Gate (3)"));
        QCOMPARE(split->held_channel, held);
        // The voltage comes back from its three-decimal text: a value under 5e-4 in magnitude
        // prints as 0.000 and reads as 0.0, while 1.5, -0.25 and 0.5 survive exactly.
        QCOMPARE(split->secondary_voltage, std::fabs(volts) < 5e-4 ? 0.0 : volts);
    }

    void labelsThatEndOtherwiseAreNoFamily_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("a single sweep") << "Measurement 1";
        // Channel 3, a voltage with two decimals and text after the closing parenthesis each make
        // splitSecondaryLabel return no value.
        QTest::newRow("a channel the unit lacks") << "G (1) (SMU 3 = 1.000 V)";
        QTest::newRow("two decimals") << "G (1) (SMU 2 = 1.00 V)";
        QTest::newRow("text after it") << "G (1) (SMU 2 = 1.000 V) warm";
    }

    void labelsThatEndOtherwiseAreNoFamily()
    {
        QFETCH(QString, label);
        QVERIFY(!models::IVSweepPlan::splitSecondaryLabel(label).has_value());
    }

    void aFamilyFileWrittenBeforeReadsAsItWas()
    {
        // The heading layout is the same for both kinds of label: only what the tab makes of
        // the label differs.
        const QList<Curve> curves = IVCurveFile::parse(
            QStringLiteral(
                "G (1) (V2 = 1.500 V) Voltage (V),G (1) (V2 = 1.500 V) Current (A),"
                "G (2) (SMU 1 = 2.000 V) Voltage (V),G (2) (SMU 1 = 2.000 V) Current (A)\n0.1,0.2,0.3,0.4\n"),
            QLatin1Char(','));
        QCOMPARE(curves.size(), qsizetype{2});
        QCOMPARE(curves.at(0).label, QStringLiteral("G (1) (V2 = 1.500 V)"));
        // The old ending splits with held channel 0 and the new one with the channel it names.
        QCOMPARE(models::IVSweepPlan::splitSecondaryLabel(curves.at(0).label)->held_channel, 0);
        QCOMPARE(models::IVSweepPlan::splitSecondaryLabel(curves.at(1).label)->held_channel, 1);
        QCOMPARE(curves.at(1).data, map({0.3}, {0.4}));
    }

    void lineEndingsAndTrailingBlankLinesAreTolerated()
    {
        const QList<Curve> read = IVCurveFile::parse(
            QStringLiteral("A Voltage (V)\tA Current (A)\r\n0.5\t1e-06\r\n\r\n\n"), QLatin1Char('\t'));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.constFirst().data, map({0.5}, {1e-06}));
    }

    void otherLayoutsAreRefusedNamingTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString header = QStringLiteral("A Voltage (V),A Current (A)\n");
        QTest::newRow("empty") << QString() << "Line 1: the file is empty; it holds no IV curves.";
        QTest::newRow("odd columns") << "A Voltage (V),A Current (A),B Voltage (V)\n"
                                     << "Line 1: expected pairs of columns headed \"<label> Voltage (V)\" and "
                                        "\"<label> Current (A)\", found 3 column(s).";
        QTest::newRow("data logger file") << "Time,SMU 1 Voltage (V)\n"
                                          << "Line 1, column 1: expected a heading ending in \"Voltage (V)\", "
                                             "found \"Time\".";
        QTest::newRow("swapped") << "A Current (A),A Voltage (V)\n"
                                 << "Line 1, column 1: expected a heading ending in \"Voltage (V)\", found "
                                    "\"A Current (A)\".";
        QTest::newRow("two labels") << "A Voltage (V),B Current (A)\n"
                                    << "Line 1, columns 1 and 2: the voltage and current headings name different "
                                       "curves.";
        QTest::newRow("short row") << header + "1,2\n3\n"
                                   << "Line 3: 1 item(s) where the headings name 2 columns.";
        QTest::newRow("not a number") << header + "1,2\n3,4 mA\n"
                                      << "Line 3, column 2: \"4 mA\" is not a number.";
        QTest::newRow("gap") << header + "1,2\n,\n3,4\n"
                             << "Line 4, column 1: a value after an empty cell; a curve may only be padded at its "
                                "end.";
        QTest::newRow("uneven pair") << header + "1,\n"
                                     << "Line 2: the voltage and current columns of \"A\" end at different rows.";
        QTest::newRow("open quote") << header + "\"1,2\n"
                                    << "Line 2: a quoted item is not closed.";
        // A message quotes only the start of what it refuses, however long that is.
        QTest::newRow("long cell") << header + "1," + QString(100000, QLatin1Char('9')) + "x\n"
                                   << "Line 2, column 2: \"" + QString(40, QLatin1Char('9')) + QChar(0x2026) +
                                          "\" is not a number.";
        // Both long texts are cut to their first 40 characters followed by U+2026, the ellipsis
        // character.
        QTest::newRow("long heading") << QString(100000, QLatin1Char('T')) + ",A Current (A)\n"
                                      << "Line 1, column 1: expected a heading ending in \"Voltage (V)\", found \"" +
                                             QString(40, QLatin1Char('T')) + QChar(0x2026) + "\".";
        // An empty line between rows is not skipped as trailing blank lines are: it counts as one
        // item and is refused as a short row.
        QTest::newRow("blank line inside") << header + "1,2\n\n3,4\n"
                                           << "Line 3: 1 item(s) where the headings name 2 columns.";
        // This refusal names no line, only the curve whose secondary columns end early.
        QTest::newRow("secondary columns shorter")
            << "A Voltage (V),A Current (A),A Secondary Voltage (V),A Secondary Current (A)\n1,2,3,4\n5,6,,\n"
            << "The secondary columns of \"A\" end at another row than its own.";
    }

    void otherLayoutsAreRefusedNamingTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(refusal(text), message);
    }

    void onlyTheTabsFileTypesAreRead()
    {
        QTemporaryDir dir;
        // The content is a valid curve file, so the refusal comes from the .dat extension alone.
        const QString path = dir.filePath(QStringLiteral("curves.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A Voltage (V),A Current (A)\n");
        file.close();
        QCOMPARE(testhelpers::failureMessage<util::BadArgument>([&] { IVCurveFile::read(path); }),
                 QStringLiteral("Only .csv and .txt files of IV curves can be loaded."));
        // A file that cannot be opened raises util::FileSystemError, whose message starts with the
        // file name.
        QVERIFY(testhelpers::failureMessage<util::FileSystemError>([&] {
                    IVCurveFile::read(dir.filePath(QStringLiteral("missing.csv")));
                }).startsWith(QStringLiteral("Could not open missing.csv")));
    }

    void progressText_data()
    {
        QTest::addColumn<int>("planned");
        QTest::addColumn<double>("settle");
        QTest::addColumn<int>("done");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        // With no settle time and no points done the text gives no estimate; with a settle time it
        // assumes that time per point, so 101 × 2 s = 202 s is shown as 3 min 22 s.
        QTest::newRow("start, no settle time") << 101 << 0.0 << 0 << 0.0 << "IV sweep: 0 of 101 points";
        QTest::newRow("start, settle time")
            << 101 << 2.0 << 0 << 0.0 << "IV sweep: 0 of 101 points, about 3 min 22 s left";
        // Once points are done, the time per point is the measured average, 0.05 s here, times the
        // 100 points left: 5 s.
        QTest::newRow("measured slower than settle")
            << 101 << 0.0 << 1 << 0.05 << "IV sweep: 1 of 101 points, about 5 s left";
        // The average of 0.5 s is below the settle time of 1 s, so 1 s per point is used for the
        // one point left.
        QTest::newRow("never under the settle time")
            << 11 << 1.0 << 10 << 5.0 << "IV sweep: 10 of 11 points, about 1 s left";
        // 0.01 s for the one point left is shown as "less than a second".
        QTest::newRow("fast") << 11 << 0.0 << 10 << 0.1 << "IV sweep: 10 of 11 points, less than a second left";
        // 30 s per point for 990 points left is 29,700 s, shown in hours and minutes as 8 h 15
        // min.
        QTest::newRow("hours") << 1000 << 30.0 << 10 << 300.0 << "IV sweep: 10 of 1000 points, about 8 h 15 min left";
        // With every point done, no time left is shown.
        QTest::newRow("done") << 11 << 1.0 << 11 << 11.0 << "IV sweep: 11 of 11 points";
    }

    void progressText()
    {
        QFETCH(int, planned);
        QFETCH(double, settle);
        QFETCH(int, done);
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        QCOMPARE(IVSweepProgress(planned, settle).text(done, elapsed), text);
    }

    void familyProgressCountsCurvesAndPoints()
    {
        // Five curves of 101 points, each point 0.1 s: 12 points of the second curve done.
        const IVSweepProgress progress(101, 0.0, 5);
        // The first argument is the curve index counted from 0, shown as curve 2: 101 + 12 = 113
        // of 505 points in 11.3 s is 0.1 s per point, and 392 points left give about 39 s.
        QCOMPARE(progress.text(1, 12, 11.3),
                 QStringLiteral("IV sweep: curve 2 of 5, point 12 of 101, about 39 s left"));
        // On the last point of the last curve no time left is shown.
        QCOMPARE(progress.text(4, 101, 50.5), QStringLiteral("IV sweep: curve 5 of 5, point 101 of 101"));
    }
};

QTEST_GUILESS_MAIN(TestIVCurveFile)
#include "test_iv_curve_file.moc"
