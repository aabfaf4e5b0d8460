/*
 * Checks the two static calls of IVCurveModel that a sweep depends on: generateVoltageList, which
 * turns start, end and step into the voltages sent to the unit, and validateSettings, which
 * refuses bad settings by throwing util::BadArgument with a message for the user. Each data-driven
 * slot has a _data method that fills a table and a body that fetches each row's columns and runs
 * once per row. Each refused row starts from sweepSettings(start, end, step) and changes one
 * field.
 */
#include "models/IVCurveModel.h"
#include "support/SweepSettings.h"
#include "util/Failures.h"

#include <QTest>

#include <cmath>
#include <limits>

using models::IVCurveModel;
using models::IVCurveSettings;

class TestVoltageList : public QObject {
    Q_OBJECT

private slots:
    void pointsRunFromStartToEnd_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<double>>("expected");

        // The step's sign does not set the direction: from 1 down to -1 at 0.5, the span of 2
        // gives 4 steps and so 5 points.
        QTest::newRow("descending by half volts") << 1.0 << -1.0 << 0.5 << QList<double>{1.0, 0.5, 0.0, -0.5, -1.0};
        // 0.3 / 0.1 is 2.9999999999999996: two steps, evenly spread.
        QTest::newRow("a span that is not a whole multiple") << 0.0 << 0.3 << 0.1 << QList<double>{0.0, 0.15, 0.3};
        // A zero span gives one point, not an empty list.
        QTest::newRow("start equals end") << 0.7 << 0.7 << 0.1 << QList<double>{0.7};
        // A span of 1 over a step of 2 is 0.5 steps, so no whole step fits and only the start is
        // kept; the end is not added.
        QTest::newRow("a step larger than the span") << 0.0 << 1.0 << 2.0 << QList<double>{0.0};
        // Only the step's size counts: 1 / 0.25 gives 4 steps, ascending as start and end say.
        QTest::newRow("a negative step gives the same points")
            << 0.0 << 1.0 << -0.25 << QList<double>{0.0, 0.25, 0.5, 0.75, 1.0};
    }

    void pointsRunFromStartToEnd()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, step);
        QFETCH(QList<double>, expected);
        // The whole list is compared, so both the number of points and their order must match the
        // row.
        QCOMPARE(IVCurveModel::generateVoltageList(sweepSettings(start, end, step)), expected);
    }

    void pointsKeepTheirFullDoubleValueAndEndExactly()
    {
        // A span of 1 in steps of 0.1 gives 10 steps and 11 points.
        const QList<double> points = IVCurveModel::generateVoltageList(sweepSettings(0.0, 1.0, 0.1));
        QCOMPARE(points.size(), 11);
        QCOMPARE(points.first(), 0.0);
        // 3 * 0.1: the unit is sent 0.30000000000000004, not a rounded 0.3.
        QVERIFY(points.at(3) == 3 * 0.1);
        QVERIFY(points.at(3) != 0.3);
        // The last point is exactly the end, which a running sum of ten 0.1 steps
        // (0.9999999999999999) would miss.
        QVERIFY(points.last() == 1.0);
    }

    void badSettingsAreRefused_data()
    {
        QTest::addColumn<IVCurveSettings>("settings");
        QTest::addColumn<QString>("message");

        // Each row pairs settings with the exact text the user is shown.
        QTest::newRow("zero step") << sweepSettings(0.0, 1.0, 0.0) << "The voltage step must not be zero.";
        // 1e-9 V over 1 V would need a billion steps, far above the point limit the message names.
        QTest::newRow("absurdly small step")
            << sweepSettings(0.0, 1.0, 1e-9)
            << "A voltage step of 1e-09 V from 0.0 V to 1.0 V gives more than 100001 points.";
        // Values that are not finite are refused with their printed form, inf or nan.
        QTest::newRow("infinite step") << sweepSettings(0.0, 1.0, std::numeric_limits<double>::infinity())
                                       << "The voltage step must be a finite number, not inf.";
        QTest::newRow("end not a number") << sweepSettings(0.0, std::numeric_limits<double>::quiet_NaN(), 0.1)
                                          << "The end voltage must be a finite number, not nan.";
        IVCurveSettings negativeSettle = sweepSettings(0.0, 1.0, 0.1);
        negativeSettle.settle_time = -0.5;
        QTest::newRow("negative settle time")
            << negativeSettle << "The settle time must be from 0 to 86400 s, not -0.5 s.";
        IVCurveSettings endlessSettle = sweepSettings(0.0, 1.0, 0.1);
        endlessSettle.settle_time = 1e10;
        // Whole numbers print with one decimal (10000000000.0), while 1e-9 and 1e308 keep exponent
        // form (1e-09, 1e+308).
        QTest::newRow("settle time of centuries")
            << endlessSettle << "The settle time must be from 0 to 86400 s, not 10000000000.0 s.";
        QTest::newRow("start beyond the output")
            << sweepSettings(-100.0, 1.0, 0.1) << "The start voltage must be from -10.5 V to 10.5 V, not -100.0 V.";
        QTest::newRow("end beyond the output")
            << sweepSettings(0.0, 100.0, 0.1) << "The end voltage must be from -10.5 V to 10.5 V, not 100.0 V.";
        IVCurveSettings hugeSecondary = sweepSettings(0.0, 1.0, 0.1);
        hugeSecondary.secondary_voltage = 1e308;
        QTest::newRow("secondary beyond the output")
            << hugeSecondary << "The secondary voltage must be from -10.5 V to 10.5 V, not 1e+308 V.";
        IVCurveSettings noSource = sweepSettings(0.0, 1.0, 0.1);
        noSource.voltage_source = 3;
        QTest::newRow("no such channel") << noSource << "The voltage source must be from 1 to 2, not 3.";
        IVCurveSettings badRange = sweepSettings(0.0, 1.0, 0.1);
        badRange.current_range = 6;
        QTest::newRow("no such range") << badRange << "The current range must be from 0 to 5, not 6.";
        IVCurveSettings badOsr = sweepSettings(0.0, 1.0, 0.1);
        badOsr.osr = 0;
        QTest::newRow("no such oversampling rate") << badOsr << "The oversampling rate must be from 1 to 9, not 0.";
    }

    void badSettingsAreRefused()
    {
        QFETCH(IVCurveSettings, settings);
        QFETCH(QString, message);
        // Only BadArgument is caught; its message must match the row's text exactly.
        try {
            IVCurveModel::validateSettings(settings);
            // Reaching this line means validateSettings did not throw.
            QFAIL("the settings were accepted");
        } catch (const util::BadArgument& failure) {
            QCOMPARE(failure.message(), message);
        }
    }

    // 2^-13 and 6.103515625 (50000 · 2^-13) are exact doubles, so the span divides into exactly
    // 100000 steps and the test sits right on the limit with no rounding.
    void theLargestListIsAcceptedAndOneMorePointIsNot()
    {
        // A step of 2^-13 V divides the span exactly: 100000 steps, 100001 points.
        const double step = 0.0001220703125;
        const IVCurveSettings largest = sweepSettings(-6.103515625, 6.103515625, step);
        IVCurveModel::validateSettings(largest);
        QCOMPARE(IVCurveModel::generateVoltageList(largest).size(), qsizetype{100'001});
        // One more step on the end makes 100001 steps, 100002 points, which must be refused.
        QVERIFY_THROWS_EXCEPTION(util::BadArgument,
                                 IVCurveModel::validateSettings(sweepSettings(-6.103515625, 6.103515625 + step, step)));
    }
};

// Builds a main with a QCoreApplication and no GUI, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestVoltageList)
#include "test_voltage_list.moc"
