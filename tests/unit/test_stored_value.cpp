/*
 * Checks how util::storedInt, util::storedDouble and util::storedFlag read one entry back from an
 * INI-format QSettings store. Each test function pairs a _data table of stored values and expected
 * results with a body that builds a fresh store through storeWith and compares the function's
 * answer. The rows cover a missing entry, plain numbers, numbers written as text, and text that
 * cannot be read or lies out of range; in those last cases each call's own default is expected
 * back.
 */
#include "util/StoredValue.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Values as a hand-edited or older settings file may hold them.
class TestStoredValue : public QObject {
    Q_OBJECT

private:
    // One temporary directory lives as long as the test object, so every row of every test
    // function reads and writes the same store.ini inside it.
    QTemporaryDir m_dir;

    std::unique_ptr<QSettings> storeWith(const QVariant& value)
    {
        auto store = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("store.ini")), QSettings::IniFormat);
        // Clearing first stops a value left by an earlier row, even one from another test
        // function, from answering a row that stores nothing.
        store->clear();
        // An invalid QVariant writes no key at all, which is how the missing rows are made.
        if (value.isValid()) {
            store->setValue(QStringLiteral("group/key"), value);
        }
        // The store is handed back inside group, so the functions under test ask for the bare name
        // key and find group/key.
        store->beginGroup(QStringLiteral("group"));
        return store;
    }

private slots:
    void integers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QVariant() << 7;
        QTest::newRow("number") << QVariant(3) << 3;
        QTest::newRow("number as text") << QVariant(QStringLiteral("4")) << 4;
        QTest::newRow("lowest allowed") << QVariant(1) << 1;
        QTest::newRow("below range") << QVariant(0) << 7;
        QTest::newRow("above range") << QVariant(10) << 7;
        QTest::newRow("text") << QVariant(QStringLiteral("five")) << 7;
        QTest::newRow("fraction") << QVariant(QStringLiteral("2.5")) << 7;
        QTest::newRow("empty") << QVariant(QString()) << 7;
    }
    void integers()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        const auto store = storeWith(stored);
        // With default 7 and range 1 to 9, the rows expect 1 to pass, so the lower bound is
        // inclusive. Zero, 10, words, a fraction written as text and empty text all give 7.
        QCOMPARE(util::storedInt(*store, QStringLiteral("key"), 7, 1, 9), expected);
    }

    void doubles_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("missing") << QVariant() << 0.5;
        QTest::newRow("number") << QVariant(-1.25) << -1.25;
        QTest::newRow("number as text") << QVariant(QStringLiteral("1e-3")) << 1e-3;
        QTest::newRow("text") << QVariant(QStringLiteral("one volt")) << 0.5;
        // Text that parses to a value that is not finite is expected to give the default, like any
        // other text that cannot be read.
        QTest::newRow("not a number") << QVariant(QStringLiteral("nan")) << 0.5;
        QTest::newRow("infinite") << QVariant(QStringLiteral("inf")) << 0.5;
    }
    void doubles()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        const auto store = storeWith(stored);
        QCOMPARE(util::storedDouble(*store, QStringLiteral("key"), 0.5), expected);
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("2") << QVariant(2) << true;
        // Only numbers count here: zero reads false and any other number true. Text, even the word
        // false, leaves the default of true.
        QTest::newRow("text") << QVariant(QStringLiteral("false")) << true;
    }
    void flags()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        const auto store = storeWith(stored);
        QCOMPARE(util::storedFlag(*store, QStringLiteral("key"), true), expected);
    }
};

QTEST_GUILESS_MAIN(TestStoredValue)

#include "test_stored_value.moc"
