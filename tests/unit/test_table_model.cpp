/*
 * Exercises models::TableModel as a table of logged samples. appendSample adds one row per
 * AllSmuData; cellText and rowTexts give the shown text; data answers the display, alignment and
 * foreground roles; removeRowSet and clearRows take rows away. The numbered helper puts a row's
 * number into its SMU 1 voltage, and numbersOf reads column 1 back, so rows can be followed
 * through removals. The tests also check LoggedTime packing of timestamps and the signals each
 * change emits. Past TableModel::MOST_ANNOUNCED_RUNS runs, removal is expected to switch from one
 * announcement per run to a single reset.
 */
#include "models/LoggedRow.h"
#include "models/TableModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using models::AllSmuData;
using models::LoggedTime;
using models::TableModel;

namespace {

// Seven columns in the order the tests index them: 0 is the time, 1 and 2 are SMU 1 voltage and
// current, 3 and 4 are SMU 2, and 5 and 6 are the two sense voltages.
const QStringList headers{"Timestamp",         "SMU 1 Voltage (V)",    "SMU 1 Current (A)",   "SMU 2 Voltage (V)",
                          "SMU 2 Current (A)", "Vsense 1 Voltage (V)", "Vsense 2 Voltage (V)"};

// A sample whose SMU 1 voltage is its number, so that rows can be told apart.
AllSmuData numbered(int n)
{
    AllSmuData sample;
    sample.timestamp = QStringLiteral("24-05-17 14:03:22");
    // The first member lands in column 1 (voltage) and the second in column 2 (current), as the
    // cell test shows.
    sample.smu1 = {static_cast<double>(n), 0.5};
    return sample;
}

QList<int> numbersOf(const TableModel& model)
{
    QList<int> numbers;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Column 1 shows a whole number as text such as 99.0; read as a double and stored in the
        // int list, that becomes 99 again.
        numbers.append(model.cellText(row, 1).toDouble());
    }
    return numbers;
}

}  // namespace

class TestTableModel : public QObject {
    Q_OBJECT

private slots:
    void timestampsSurvivePacking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("packed");
        QTest::newRow("loop's form") << "24-05-17 14:03:22" << true;
        QTest::newRow("all zeros") << "00-00-00 00:00:00" << true;
        QTest::newRow("all nines") << "99-99-99 99:99:99" << true;
        QTest::newRow("other shape") << "2024-05-17 14:03" << false;
        QTest::newRow("letter in a digit") << "24-05-17 14:0x:22" << false;
        QTest::newRow("wrong separator") << "24/05/17 14:03:22" << false;
    }
    void timestampsSurvivePacking()
    {
        QFETCH(QString, text);
        QFETCH(bool, packed);
        // Only a positive result counts as packed. Even 99-99-99 99:99:99 packs, so the digit
        // positions and separators are what decide, not whether the date is real.
        const qint64 value = LoggedTime::pack(text);
        QCOMPARE(value > 0, packed);
        if (packed) {
            // Packed text must unpack to exactly the same characters.
            QCOMPARE(LoggedTime::unpack(value), text);
        }
        // Whatever its shape, the table shows the time the sample carried.
        TableModel model(headers);
        AllSmuData sample;
        sample.timestamp = text;
        model.appendSample(sample);
        // Text that did not pack must still come back unchanged in column 0.
        QCOMPARE(model.cellText(0, 0), text);
    }

    void cellsReadAsTheFilesWriteThem()
    {
        TableModel model(headers);
        const QColor grey(Qt::gray);
        model.setMutedForeground(grey);
        AllSmuData sample;
        sample.timestamp = QStringLiteral("24-05-17 14:03:22");
        sample.smu1 = {0.0012345, 2.5e-07};
        // Both zeros, including negative zero, are expected to show as - and to be muted.
        sample.smu2 = {0.0, -0.0};  // a channel that was off
        sample.vs1 = 12.0;
        // NaN is shown as nan and is not muted, unlike a zero.
        sample.vs2 = std::numeric_limits<double>::quiet_NaN();
        model.appendSample(sample);
        // A sample with no values set gives - in every column, the time included, and every one of
        // those cells is muted.
        model.appendSample(AllSmuData{});  // no time at all

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 7);
        // Small values keep their significant digits (2.5e-07), while a whole number keeps one
        // decimal (12.0).
        QCOMPARE(model.rowTexts(0),
                 QStringList({"24-05-17 14:03:22", "0.0012345", "2.5e-07", "-", "-", "12.0", "nan"}));
        QCOMPARE(model.rowTexts(1), QStringList({"-", "-", "-", "-", "-", "-", "-"}));
        for (int column = 0; column < 7; ++column) {
            const QModelIndex cell = model.index(0, column);
            QCOMPARE(model.data(cell).toString(), model.cellText(0, column));
            QCOMPARE(model.data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
            // The muted columns are exactly the cells of row 0 that show -. Every other cell gives
            // an invalid variant for the foreground role, which leaves the view's own colour.
            const bool muted = column == 3 || column == 4;
            QCOMPARE(model.data(cell, Qt::ForegroundRole).isValid(), muted);
            if (muted) {
                QCOMPARE(model.data(cell, Qt::ForegroundRole).value<QColor>(), grey);
            }
            QCOMPARE(model.data(model.index(1, column), Qt::ForegroundRole).value<QColor>(), grey);
        }
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("SMU 1 Current (A)"));
        // Row numbers count from 1.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        // Renaming a horizontal section must succeed and be visible through headers().
        QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Time")));
        QCOMPARE(model.headers().first(), QStringLiteral("Time"));
    }

    void appendsAnnounceOneInsertedRowEach()
    {
        TableModel model(headers);
        // The tester checks every signal against the model's answers as rows arrive; in QtTest
        // mode a mismatch fails this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (int n = 0; n < 5; ++n) {
            model.appendSample(numbered(n));
        }
        QCOMPARE(inserted.count(), 5);
        // rowsInserted carries parent, first and last; the fifth append announces row 4 alone, so
        // each append inserts exactly one row at the end.
        QCOMPARE(inserted.at(4).at(1).toInt(), 4);
        QCOMPARE(inserted.at(4).at(2).toInt(), 4);
        // Appending must not touch the rows already shown, so neither layout nor data signals are
        // expected.
        QCOMPARE(layout.count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void removalAnnouncesRunsHighestFirst_data()
    {
        QTest::addColumn<QList<int>>("remove");
        QTest::addColumn<QList<int>>("runs");  // first and last of each announced run
        QTest::addColumn<QList<int>>("left");
        // Sorted and grouped, 9 and 10 form one run, 7 another, and 1 to 3 a third. They are
        // announced highest first as (9,10), (7,7), (1,3), so the row numbers of a later run stay
        // valid after each earlier one.
        QTest::newRow("three runs") << QList<int>{9, 1, 2, 3, 7, 10} << QList<int>{9, 10, 7, 7, 1, 3}
                                    << QList<int>{0, 4, 5, 6, 8, 11};
        // The repeated 5 counts once, and -1, 12 and 400 lie outside rows 0 to 11 and are dropped,
        // leaving the runs (5,5) and (0,0) and a count of 2.
        QTest::newRow("repeats and strays")
            << QList<int>{5, 5, -1, 12, 400, 0} << QList<int>{5, 5, 0, 0} << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
        QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << QList<int>{0, 11}
                                    << QList<int>{};
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // Rows 11 and 0 are not adjacent, so they form two runs, the higher one first.
        QTest::newRow("first and last") << QList<int>{11, 0} << QList<int>{11, 11, 0, 0}
                                        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    void removalAnnouncesRunsHighestFirst()
    {
        QFETCH(QList<int>, remove);
        QFETCH(QList<int>, runs);
        QFETCH(QList<int>, left);
        TableModel model(headers);
        for (int n = 0; n < 12; ++n) {
            model.appendSample(numbered(n));
        }
        // The tester is attached after the twelve rows are in, so it watches only the removal.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<int> announced;
        QList<QList<int>> seenAfterEachRun;
        connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex&, int first, int last) {
            // What a view reads just before a run goes: the rows it is told about.
            for (int row = first; row <= last; ++row) {
                // Just before a run goes, the rows it names must still hold samples that are due
                // for removal, so the announced numbers match the model's present layout.
                QVERIFY(remove.contains(static_cast<int>(model.cellText(row, 1).toDouble())));
            }
            announced << first << last;
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int, int) { seenAfterEachRun.append(numbersOf(model)); });
        const qsizetype removed = model.removeRowSet(remove);

        QCOMPARE(announced, runs);
        QCOMPARE(numbersOf(model), left);
        // The return value counts distinct rows actually taken out, not the entries passed in.
        QCOMPARE(removed, 12 - left.size());
        // Between two runs a view sees exactly the rows that are still there.
        QList<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (qsizetype i = 0; i < seenAfterEachRun.size(); ++i) {
            const int first = runs[2 * i];
            const int last = runs[2 * i + 1];
            // Replaying the runs on 0 to 11 gives the expected rows. For three runs, removing 9
            // and 10 leaves 0-8 and 11, removing 7 then leaves 0-6, 8 and 11, and removing 1 to 3
            // leaves 0, 4, 5, 6, 8 and 11.
            expected.remove(first, last - first + 1);
            QCOMPARE(seenAfterEachRun[i], expected);
        }
        // New rows follow at the end.
        model.appendSample(numbered(99));
        // After a removal, a new sample lands in the last row, whatever was taken out before it.
        QCOMPARE(model.cellText(model.rowCount() - 1, 1), QStringLiteral("99.0"));
    }

    void scatteredRemovalAcrossBlocks_data()
    {
        QTest::addColumn<int>("removedUpTo");  // every third row below this goes
        QTest::addColumn<bool>("announcedRunByRun");
        const int most = static_cast<int>(TableModel::MOST_ANNOUNCED_RUNS);
        // Rows 1, 4, 7 and so on below 3 * most give exactly most runs of one row each, which is
        // still announced run by run.
        QTest::newRow("as many runs as are announced") << 3 * most << true;
        // Raising the limit by 3 adds the row 3 * most + 1, making most + 1 runs, which is
        // expected to become one reset.
        QTest::newRow("one run more: a reset") << 3 * most + 3 << false;
        // Every third row of all 12305 goes here, which makes 4101 runs.
        QTest::newRow("thousands of runs") << 3 * 4096 + 17 << false;
    }
    void scatteredRemovalAcrossBlocks()
    {
        QFETCH(int, removedUpTo);
        QFETCH(bool, announcedRunByRun);
        // More rows than one storage block.
        const int count = 3 * 4096 + 17;
        TableModel model(headers);
        QList<int> remove;
        QList<int> left;
        for (int n = 0; n < count; ++n) {
            model.appendSample(numbered(n));
            (n % 3 == 1 && n < removedUpTo ? remove : left).append(n);
        }
        QSignalSpy runs(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.removeRowSet(remove), remove.size());
        // Each removed row has kept neighbours on both sides, so run by run means one rowsRemoved
        // per row. A reset comes with no rowsRemoved at all.
        QCOMPARE(runs.count(), announcedRunByRun ? remove.size() : 0);
        QCOMPARE(resets.count(), announcedRunByRun ? 0 : 1);
        QCOMPARE(numbersOf(model), left);
    }

    void clearingResetsTheTable()
    {
        TableModel model(headers);
        model.appendSample(numbered(1));
        // A row whose time cannot be packed is in the table before clearing, and the row appended
        // afterwards must still show its own time.
        AllSmuData odd;
        odd.timestamp = QStringLiteral("yesterday");
        model.appendSample(odd);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Clearing must be announced as a single modelReset.
        model.clearRows();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        model.appendSample(numbered(2));
        QCOMPARE(model.rowTexts(0).first(), QStringLiteral("24-05-17 14:03:22"));
    }
};

QTEST_GUILESS_MAIN(TestTableModel)
#include "test_table_model.moc"
