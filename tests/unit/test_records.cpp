/*
 * Tests the record types: SmuProperties and IVCurveSettings built by aggregate initialisation,
 * AllSmuData with its timestamp, and their passage between threads through queued signals once
 * registerRecordTypes has run. Most of the file covers LongTime, a time held as hours, minutes and
 * seconds. fromSeconds and arithmetic normalise so minutes and seconds lie in [0, 60) with the
 * sign carried by hours, while the field constructor keeps fields exactly as given. Comparison and
 * truth work on total seconds, and out-of-range or non-numeric input throws.
 */
#include "models/data_models/AllSmuData.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/LongTime.h"
#include "models/data_models/RecordTypes.h"
#include "models/data_models/SmuProperties.h"
#include "util/Failures.h"

#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>

using models::LongTime;

// Emits records from another thread, so that they cross by queued connection.
class RecordSender : public QObject {
    Q_OBJECT
signals:
    // Both signals are emitted from the sender's thread and received on the test thread.
    void data_signal(const models::AllSmuData& data);
    void curve_signal(const models::IVCurveMap& curve);
};

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void allSmuDataDefaultsToZeroReadings()
    {
        const models::AllSmuData data{QStringLiteral("24-05-17 14:03:59")};
        // The braced value is parenthesised so its comma does not split the macro arguments.
        QCOMPARE(data.smu1, (models::SmuChannelData{0.0, 0.0}));
        QCOMPARE(data.smu2, (models::SmuChannelData{0.0, 0.0}));
        QCOMPARE(data.vs1, 0.0);
        QCOMPARE(data.vs2, 0.0);
        // The example shows the format: 17 May 2024, 14:03:59 becomes "24-05-17 14:03:59", a
        // two-digit year first.
        QCOMPARE(models::AllSmuData::timestampOf(QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59))),
                 QStringLiteral("24-05-17 14:03:59"));
    }

    void recordsBuildInDeclaredOrder()
    {
        // Braced lists follow field declaration order: firmware is the second entry of the info
        // list, i_range the third and i_limit the last of the smu1 list, and the empty list
        // value-initialises its member.
        const models::SmuProperties properties{
            QStringLiteral("half"),
            {QStringLiteral("1.2.0"), QStringLiteral("2.4.1"), QStringLiteral("00:11:22:33:44:55")},
            {true, false, true},
            {true, 1.5, 2, 3, 10.0, 0.02},
            {},
            {true, 4},
            {false, 9}};
        QCOMPARE(properties.smu_info.firmware, QStringLiteral("2.4.1"));
        QCOMPARE(properties.unit_settings.shutter, true);
        QCOMPARE(properties.smu1.i_range, 2);
        QCOMPARE(properties.smu1.i_limit, 0.02);
        QCOMPARE(properties.vs2.osr, 9);
        // current_range is the second value, 0, and plot_label the last.
        const models::IVCurveSettings settings{2, 0, 5, -1.0, 1.0, 0.1, 0.05, true, 0.5, QStringLiteral("diode")};
        QCOMPARE(settings.current_range, 0);
        QCOMPARE(settings.secondary_voltage, 0.5);
        QCOMPARE(settings.plot_label, QStringLiteral("diode"));
    }

    void recordsCrossThreadsAsCopies()
    {
        // Queued connections copy their arguments through the meta-type system, so the records
        // must be registered before any queued emit; the LongTime check at the end relies on this
        // call too.
        models::registerRecordTypes();
        RecordSender sender;
        QThread thread;
        // Moving the sender puts the invoked lambda on the worker thread, while the receiver stays
        // here, so the queued connections really cross threads.
        sender.moveToThread(&thread);
        // Received on this thread, by queued connection, as the presenters receive them.
        QObject receiver;
        QList<models::AllSmuData> samples;
        QList<models::IVCurveMap> curves;
        connect(
            &sender, &RecordSender::data_signal, &receiver,
            [&samples](const models::AllSmuData& data) { samples << data; }, Qt::QueuedConnection);
        connect(
            &sender, &RecordSender::curve_signal, &receiver,
            [&curves](const models::IVCurveMap& curve) { curves << curve; }, Qt::QueuedConnection);
        thread.start();
        models::IVCurveMap growing;
        QMetaObject::invokeMethod(&sender, [&sender, &growing] {
            growing.append(0.1, 1e-6);
            emit sender.curve_signal(growing);
            // Appended after the emit: the queued copy was taken at emit time, so the received
            // curve must still hold one point.
            growing.append(0.2, 2e-6);  // the sweep goes on extending its own
            emit sender.data_signal(models::AllSmuData{QStringLiteral("24-05-17 14:03:59"), {1.5, 0.002}});
        });
        // QTRY_COMPARE spins the event loop until the queued slots have run or the timeout passes.
        QTRY_COMPARE(samples.size(), 1);
        QTRY_COMPARE(curves.size(), 1);
        // The thread is stopped and waited for before the QThread object is destroyed at the end
        // of scope.
        thread.quit();
        thread.wait();
        QCOMPARE(curves.front().size(), 1);
        QCOMPARE(samples.front().smu1.current, 0.002);
        QVERIFY(QMetaType::fromName("models::LongTime").isValid());
    }

    void fromSecondsNormalises_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<long long>("hours");
        QTest::addColumn<long long>("minutes");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3661.25") << 3661.25 << 1LL << 1LL << 1.25 << "01:01:01";
        // -1 s normalises as -1 h + 59 min + 59 s: -3600 + 3540 + 59 = -1; a negative hour is
        // printed without zero padding.
        QTest::newRow("minus one") << -1.0 << -1LL << 59LL << 59.0 << "-1:59:59";
        QTest::newRow("100 hours") << 360000.0 << 100LL << 0LL << 0.0 << "100:00:00";
        QTest::newRow("zero") << 0.0 << 0LL << 0LL << 0.0 << "00:00:00";
        // The text rounds seconds to the nearest whole, ties to even: 4.5 gives 4, 5.5 gives 6,
        // 0.5 gives 0.
        QTest::newRow("half rounds to even, down") << 4.5 << 0LL << 0LL << 4.5 << "00:00:04";
        QTest::newRow("half rounds to even, up") << 5.5 << 0LL << 0LL << 5.5 << "00:00:06";
        QTest::newRow("half to zero") << 0.5 << 0LL << 0LL << 0.5 << "00:00:00";
        // -7200 + 3540 + 59.6 = -3600.4; the text rounds 59.6 up to 60 without carrying into the
        // minutes, giving "-2:59:60".
        QTest::newRow("minus 3600.4") << -3600.4 << -2LL << 59LL << 59.6 << "-2:59:60";
        QTest::newRow("minus a bit") << -0.25 << -1LL << 59LL << 59.75 << "-1:59:60";
        QTest::newRow("a day") << 86399.0 << 23LL << 59LL << 59.0 << "23:59:59";
    }
    void fromSecondsNormalises()
    {
        QFETCH(double, t);
        QFETCH(long long, hours);
        QFETCH(long long, minutes);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        const LongTime time = LongTime::fromSeconds(t);
        QCOMPARE(time.hours, hours);
        QCOMPARE(time.minutes, minutes);
        // Seconds are compared within 1e-9 because normalising values such as -3600.4 leaves
        // floating-point error.
        QVERIFY2(std::fabs(time.seconds - seconds) < 1e-9, qPrintable(QString::number(time.seconds)));
        QCOMPARE(time.toString(), text);
        QVERIFY(std::fabs(time.asSeconds() - t) < 1e-9);
    }

    void builtFieldByFieldStaysAsBuilt()
    {
        // No normalising here: 75 minutes and 125 seconds stay, yet asSeconds still sums them,
        // 4500 + 125.
        const LongTime time(0, 75, 125.0);
        QCOMPARE(time.minutes, 75LL);
        QCOMPARE(time.toString(), QStringLiteral("00:75:125"));
        QCOMPARE(time.asSeconds(), 75 * 60 + 125.0);
        // A negative minute field prints as "-5" in its two-character slot.
        QCOMPARE(LongTime(0, -5, 0).toString(), QStringLiteral("00:-5:00"));
        QCOMPARE(LongTime(1, 30, 0).asMinutes(), 90.0);
        QCOMPARE(LongTime(1, 30, 0).asHours(), 1.5);
        QCOMPARE(static_cast<double>(LongTime(0, 1, 0.5)), 60.5);
    }

    void arithmeticNormalises()
    {
        // 1 s + 59.5 s = 60.5 s, normalised to 1 minute and 0.5 seconds.
        const LongTime sum = LongTime(0, 0, 1) + 59.5;
        QCOMPARE(sum.hours, 0LL);
        QCOMPARE(sum.minutes, 1LL);
        QCOMPARE(sum.seconds, 0.5);
        QCOMPARE((LongTime(0, 59, 0) + LongTime(0, 1, 1)).toString(), QStringLiteral("01:00:01"));
        QCOMPARE((30.0 + LongTime(0, 0, 30)).minutes, 1LL);
        // 10 s - 11 s = -1 s, normalised to -1:59:59; being negative, it is false.
        const LongTime difference = LongTime(0, 0, 10) - 11;
        QCOMPARE(difference.toString(), QStringLiteral("-1:59:59"));
        QVERIFY(!difference);
        QCOMPARE((LongTime(2, 0, 0) - LongTime(0, 30, 0)).toString(), QStringLiteral("01:30:00"));
        // 5 - 1 + 0.5 = 4.5 seconds.
        LongTime counter = LongTime::fromSeconds(5);
        counter -= 1;
        counter += LongTime(0, 0, 0.5);
        QCOMPARE(counter.asSeconds(), 4.5);
    }

    void comparesTotalSecondsOnEitherSide()
    {
        QVERIFY(30.0 >= LongTime(0, 0, 30));
        QVERIFY(LongTime(0, 0, 30) <= 30.0);
        QVERIFY(LongTime(0, 1, 0) == LongTime(0, 0, 60));
        // Integers and doubles on either side compare against the total seconds, so 1 minute
        // equals 60.
        QVERIFY(LongTime(0, 1, 0) == 60);
        QVERIFY(60 == LongTime(0, 1, 0));
        QVERIFY(LongTime(0, 1, 0) != 61.0);
        QVERIFY(LongTime(0, 0, 1) < LongTime(0, 0, 2));
        QVERIFY(2 > LongTime(0, 0, 1));
        QVERIFY(LongTime(1, 0, 0) > 3599.5);
        // Any comparison with NaN is false.
        QVERIFY(!(LongTime(0, 0, 1) < std::numeric_limits<double>::quiet_NaN()));
    }

    void truthValue()
    {
        // A time is true only when its total is above zero; zero and negative totals are false.
        QVERIFY(!LongTime(0, 0, 0));
        QVERIFY(LongTime(0, 0, 0.1));
        QVERIFY(!LongTime(0, 0, -0.1));
        QVERIFY(!LongTime());
    }

    void fromSecondsOfUntypedValues()
    {
        // Integer and double variants are accepted: 3661 gives 01:01:01, and 90.5 gives 1 minute
        // and 30.5 seconds.
        QCOMPARE(LongTime::fromSeconds(QVariant(3661)).toString(), QStringLiteral("01:01:01"));
        QCOMPARE(LongTime::fromSeconds(QVariant(90.5)).minutes, 1LL);
        try {
            LongTime::fromSeconds(QVariant(QStringLiteral("60")));
            QFAIL("a text was taken for seconds");
        } catch (const util::TypeError& failure) {
            // The message names the variant's type, here QString.
            QCOMPARE(failure.message(), QStringLiteral("QString is not a valid type for a time in seconds"));
        }
        // An invalid, empty QVariant also throws TypeError.
        QVERIFY_THROWS_EXCEPTION(util::TypeError, LongTime::fromSeconds(QVariant()));
    }

    void fromSecondsRejectsTimesOutOfRange_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        // 1e300 is finite yet rejected, like inf and nan, both by fromSeconds and by addition.
        QTest::newRow("huge") << 1e300;
    }
    void fromSecondsRejectsTimesOutOfRange()
    {
        QFETCH(double, t);
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, LongTime::fromSeconds(t));
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, LongTime(0, 0, 1) + t);
    }

    void largeTimesStillShow()
    {
        // 1e15 / 3600 = 277777777777.7…, so the hours field holds 277777777777 and the remainder
        // goes to minutes and seconds.
        QCOMPARE(LongTime::fromSeconds(1e15).hours, 277777777777LL);
        // A field-built 1e20 seconds prints as a whole number in full, without exponent notation.
        QCOMPARE(LongTime(0, 0, 1e20).toString(), QStringLiteral("00:00:100000000000000000000"));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
