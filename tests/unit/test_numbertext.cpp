/*
 * Tests util::numberText and util::boolText. Doubles render as the shortest text that reads back
 * exactly: fixed notation from 1e-4 up to just below 1e16, exponent notation outside that with at
 * least two exponent digits, and whole values keep a trailing ".0". Infinities and NaN render as
 * inf, -inf and nan, integers render without a decimal point, and booleans are capitalised. A
 * seeded random sweep checks the read-back for finite values.
 */
#include "util/Failures.h"
#include "util/NumberText.h"
#include "util/Version.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void rendersAsTheUnitReadsIt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("one and a half") << 1.5 << "1.5";
        // Whole doubles keep ".0", unlike the integer overloads tested below.
        QTest::newRow("whole") << 2.0 << "2.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("negative") << -1.25 << "-1.25";
        QTest::newRow("small fixed") << 0.000225 << "0.000225";
        QTest::newRow("lower bound") << 0.0001 << "0.0001";
        // 0.00001 falls below the fixed bound of 0.0001 and switches to exponent form, padded to
        // two exponent digits.
        QTest::newRow("below bound") << 0.00001 << "1e-05";
        QTest::newRow("exponent with fraction") << 2.25e-05 << "2.25e-05";
        QTest::newRow("just below bound") << 9.9e-05 << "9.9e-05";
        QTest::newRow("upper bound") << 1e16 << "1e+16";
        // This whole double just below 1e16 still prints in fixed form with ".0"; 1e16 itself
        // switches to exponent form.
        QTest::newRow("just below upper") << 9999999999999998.0 << "9999999999999998.0";
        QTest::newRow("large exponent") << 1.5e300 << "1.5e+300";
        QTest::newRow("tiny") << 5e-324 << "5e-324";
        QTest::newRow("limit") << 0.225 << "0.225";
        // 0.1 + 0.2 is not the double nearest 0.3, so seventeen significant digits are needed to
        // read it back.
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("inf") << inf << "inf";
        QTest::newRow("-inf") << -inf << "-inf";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
    }
    void rendersAsTheUnitReadsIt()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(util::numberText(value), text);
    }

    void integersAndBooleans()
    {
        QCOMPARE(util::numberText(3), QStringLiteral("3"));
        QCOMPARE(util::numberText(-12LL), QStringLiteral("-12"));
        QCOMPARE(util::boolText(true), QStringLiteral("True"));
        QCOMPARE(util::boolText(false), QStringLiteral("False"));
    }

    // Any finite double's text reads back to exactly the same double.
    void randomDoublesRoundTrip()
    {
        // A fixed seed makes the sequence, and any failing value, repeat from run to run.
        QRandomGenerator generator(20261215);
        for (int i = 0; i < 100000; ++i) {
            // Reinterpreting random 64-bit patterns reaches every exponent, subnormals included;
            // non-finite patterns are skipped because read-back is only required for finite
            // values.
            const double value = std::bit_cast<double>(generator.generate64());
            if (!std::isfinite(value)) {
                continue;
            }
            bool ok = false;
            const double back = util::numberText(value).toDouble(&ok);
            // On failure the rendered text is printed, showing the value that did not read back.
            QVERIFY2(ok && back == value, qPrintable(util::numberText(value)));
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_numbertext.moc"
