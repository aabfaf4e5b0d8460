/*
 * Tests readingText, which turns a reading and a unit letter into a number string of at most seven
 * characters and a unit string with an SI prefix. Readings whose size is below 1 or at least 1000
 * are moved to the prefix that brings the shown number into 1..1000, and the number is rounded to
 * fit the width. Readings too small for any prefix show as 0.0, while NaN, infinity and readings
 * past the largest prefix show "--.---" with the bare unit. A table of exact expected texts is
 * followed by a sweep that checks fit and read-back accuracy across the picoamp-to-amp span.
 */
#include "presenters/ReadingFormat.h"

#include <QHash>
#include <QTest>

#include <cmath>
#include <limits>

class TestReadingFormat : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the reading, the unit letter, the expected number text and the expected unit
    // text. The micro prefix is the micro sign U+00B5. Whole numbers still show one decimal, as in
    // "12.0".
    void formatsReadings_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<QChar>("unitLetter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("unit");

        const QChar volts('V');
        const QChar amps('A');
        const QString micro = QStringLiteral("\u00B5");
        // The documented examples.
        QTest::newRow("0 V") << 0.0 << volts << "0.0"
                             << "V";
        QTest::newRow("12 V") << 12.0 << volts << "12.0"
                              << "V";
        QTest::newRow("3.3 V") << 3.3 << volts << "3.3"
                               << "V";
        // For example, -0.5 V is below 1 in size, so it moves down one prefix: -0.5 × 1000 gives
        // "-500.0" mV.
        QTest::newRow("-0.5 V") << -0.5 << volts << "-500.0"
                                << "mV";
        QTest::newRow("0.0012345 V") << 0.0012345 << volts << "1.2345"
                                     << "mV";
        QTest::newRow("0.001 A") << 0.001 << amps << "1.0"
                                 << "mA";
        QTest::newRow("2.5e-7 A") << 2.5e-7 << amps << "250.0"
                                  << "nA";
        QTest::newRow("-1.2345e-5 A") << -1.2345e-5 << amps << "-12.345" << micro + "A";
        // Exact powers of 1000, where the logarithm may land just below the integer.
        QTest::newRow("1e-6 A") << 1e-6 << amps << "1.0" << micro + "A";
        QTest::newRow("1e-9 A") << 1e-9 << amps << "1.0"
                                << "nA";
        QTest::newRow("1e-12 A") << 1e-12 << amps << "1.0"
                                 << "pA";
        QTest::newRow("1000 V") << 1000.0 << volts << "1.0"
                                << "kV";
        // Readings longer than the seven positions round to fit, keeping sign and leading digits.
        QTest::newRow("-12.3456789 mV") << -0.0123456789 << volts << "-12.346"
                                        << "mV";
        QTest::newRow("123.456789 uA") << 1.23456789e-4 << amps << "123.457" << micro + "A";
        QTest::newRow("1.23456789 V") << 1.23456789 << volts << "1.23457"
                                      << "V";
        QTest::newRow("-123.456789 V") << -123.456789 << volts << "-123.46"
                                       << "V";
        // Six significant digits (five when negative) show in full.
        QTest::newRow("123.456 V") << 123.456 << volts << "123.456"
                                   << "V";
        QTest::newRow("-1.2345 V") << -1.2345 << volts << "-1.2345"
                                   << "V";
        // Rounding up to 1000 moves to the next prefix instead of showing 1000.0.
        QTest::newRow("999.9999 mV") << 0.9999999 << volts << "1.0"
                                     << "V";
        QTest::newRow("-999.9999 uA") << -9.999999e-4 << amps << "-1.0"
                                      << "mA";
        // Out of the prefixes' reach.
        QTest::newRow("below 1e-25") << 1e-30 << volts << "0.0"
                                     << "V";
        QTest::newRow("negative zero") << -0.0 << volts << "0.0"
                                       << "V";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << amps << "--.---"
                             << "A";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << volts << "--.---"
                                  << "V";
        QTest::newRow("beyond yotta") << 1e30 << volts << "--.---"
                                      << "V";
    }

    void formatsReadings()
    {
        QFETCH(double, reading);
        QFETCH(QChar, unitLetter);
        QFETCH(QString, number);
        QFETCH(QString, unit);

        const ReadingText text = readingText(reading, unitLetter);
        QCOMPARE(text.number, number);
        QCOMPARE(text.unit, unit);
        // Every row also checks the seven-character limit.
        QVERIFY2(text.number.size() <= 7, qPrintable(text.number));
    }

    // Every reading of the unit's span fits the display and reads back as the value shown,
    // to the digits shown.
    void everyReadingFitsAndReadsBack()
    {
        // The magnitude steps up by a factor of 1.37 across the span. Each step is tried with both
        // signs and nudged just above or below, to land near rounding boundaries.
        for (double magnitude = 1e-12; magnitude < 20.0; magnitude *= 1.37) {
            for (const double x : {magnitude, -magnitude, magnitude * 1.0000001, -magnitude * 0.9999999}) {
                const ReadingText text = readingText(x, QLatin1Char('A'));
                QVERIFY2(text.number.size() <= 7, qPrintable(text.number));
                const double shown = text.number.toDouble();
                // The shown number must lie between 1 and 1000 in size, so the chosen prefix is
                // never one step off.
                QVERIFY2(std::abs(shown) >= 1.0 && std::abs(shown) < 1000.0, qPrintable(text.number));
                // The span from 1e-12 to 20 reaches only pA through A. The key for the micro
                // prefix must be the same U+00B5 character that readingText returns.
                const QHash<QString, double> factors{
                    {"pA", 1e-12}, {"nA", 1e-9}, {"\u00B5A", 1e-6}, {"mA", 1e-3}, {"A", 1.0}};
                QVERIFY2(factors.contains(text.unit), qPrintable(text.unit));
                // Five significant digits at least: off by no more than half a unit of the fifth.
                QVERIFY2(std::abs(shown * factors.value(text.unit) - x) <= std::abs(x) * 6e-5,
                         qPrintable(text.number + text.unit));
            }
        }
    }
};

// No QApplication is created, since the formatting needs no GUI objects.
QTEST_APPLESS_MAIN(TestReadingFormat)
#include "test_reading_format.moc"
