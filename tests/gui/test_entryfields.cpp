/*
 * Drives the entry-field widgets with simulated keys, clipboard pastes, focus loss and direct
 * setters, then checks their values, displayed text, ranges and signals. Helpers in the anonymous
 * namespace build a field from a kind name, type over a field's number, paste, and describe a spin
 * box's whole setting as one string. That string can be compared in a single check against a
 * hand-written table of expected current ranges. Data-driven tests pair each `_data` function with
 * a test that reads its row through QFETCH. `initTestCase` makes the C locale the default before
 * any field is built, so the point is the decimal separator and the comma groups thousands unless
 * a test sets another locale on its own box.
 */
#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/CurrentSpinBox.h"
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/PositiveCurrentSpinBox.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/VoltSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The micro sign, used in the microampere suffixes and the range names.
const QString mu = QStringLiteral("\u03BC");

// The spin box's inner line edit. Its text can hold typed input that has not yet become the box's
// value.
QLineEdit* editorOf(QAbstractSpinBox* box)
{
    return box->findChild<QLineEdit*>();
}

// Types `keys` over the field's number (prefix and suffix stay) as a user would.
void typeInto(QAbstractSpinBox* box, const QString& keys)
{
    // On a spin box, selectAll selects only the number and leaves the prefix and suffix out, so
    // the keys replace just the number.
    box->selectAll();
    QTest::keyClicks(box, keys);
}

// Types any text, one key event a character (keyClicks takes ASCII only).
void typeText(QWidget* widget, const QString& text)
{
    // Each character goes in as event text with Key_unknown, so characters such as the micro sign
    // still reach the widget.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void leaveField(QWidget* field)
{
    // A synthetic tab focus-out: the other way besides Return by which a user ends editing.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &focusOut);
}

// Pastes `text` into a line edit at its cursor through the clipboard and the paste keys.
void paste(QLineEdit* edit, const QString& text)
{
    // Going through the clipboard and the paste shortcut sends the text down the widget's own
    // paste path. The tests expect refused text to leave the editor as it was.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
}

// Any kind not named here, such as "volts", falls through to a default VoltSpinBox. The bounded
// field starts at 100, so rows that leave it alone can tell that nothing was taken.
std::unique_ptr<QAbstractSpinBox> makeField(const QString& kind)
{
    if (kind == QLatin1String("bounded 10-9999")) {
        auto box = std::make_unique<BoundedSpinBox>();
        box->setRange(10, 9999);
        box->setValue(100);
        return box;
    }
    if (kind == QLatin1String("seconds")) {
        auto box = std::make_unique<BoundedDoubleSpinBox>();
        box->setDecimals(1);
        box->setRange(0.0, 59.9);
        box->setSuffix(QStringLiteral(" s"));
        return box;
    }
    if (kind == QLatin1String("time")) {
        return std::make_unique<TimeSpinBox>(0.1, QStringLiteral("s"));
    }
    return std::make_unique<VoltSpinBox>();
}

double valueOf(QAbstractSpinBox* box)
{
    // Whole-number fields are QSpinBox, and the other kinds here are QDoubleSpinBox. Both are
    // returned as double so that every data row can share one value column.
    if (auto* whole = qobject_cast<QSpinBox*>(box)) {
        return whole->value();
    }
    return qobject_cast<QDoubleSpinBox*>(box)->value();
}

// A current-limit field in the way the front panel builds one: its own range rule, members
// that the rule reads, and the first range applied through the rule.
class LimitLikeSpinBox : public PositiveCurrentSpinBox {
public:
    // The DeferSetup constructor leaves set-up to the subclass. Calling setUp in this
    // constructor's body means its virtual call reaches the override below, because during a base
    // constructor C++ would dispatch to the base version.
    LimitLikeSpinBox() : PositiveCurrentSpinBox(DeferSetup{}, nullptr) { setUp(); }

    // Logs the index, then reads the table row at index + 1, so index 0 gets row 1. If that row
    // exists, it scales the maximum and applies it. For example, index 0 gives 200 × 1.125 = 225,
    // or a fixed 165 when new_ranges is false; index 2 reads the 2000 µA row and gives 2250. An
    // index with no row applies nothing.
    void setCurrentRange(int index) override
    {
        calls.append(index);
        if (auto settings = rangeSettings(index + 1)) {
            settings->maximum = index == 0 && !new_ranges ? 165.0 : settings->maximum * scale;
            applyRange(*settings);
        }
    }

    // Every index passed to setCurrentRange, in order, including the one made during construction.
    QList<int> calls;
    bool new_ranges = true;
    double scale = 1.125;
};

// The settings one current range should leave on a box: limits, decimals and suffix.
struct CurrentRow {
    double minimum;
    double maximum;
    int decimals;
    QString suffix;
};

// Indices 0 and 1 share the 200 mA row. Each signed row runs from −maximum to maximum, while each
// positive row starts at a small positive minimum. Any index past 4 gets the 20 µA row.
CurrentRow currentRow(int index, bool positive)
{
    const QString mA = QStringLiteral(" mA");
    const QString uA = QLatin1Char(' ') + mu + QLatin1Char('A');
    switch (index) {
    case 0:
    case 1:
        return {positive ? 0.1 : -200.0, 200.0, 2, mA};
    case 2:
        return {positive ? 0.01 : -20.0, 20.0, 3, mA};
    case 3:
        return {positive ? 1.0 : -2000.0, 2000.0, 1, uA};
    case 4:
        return {positive ? 0.1 : -200.0, 200.0, 2, uA};
    default:
        return {positive ? 0.01 : -20.0, 20.0, 3, uA};
    }
}

// Formats as "min..max /decimals =value 'suffix'", for example "0.1..200 /2 =200 ' mA'".
// QString::arg on a double drops trailing zeros, so both overloads give the same text for the same
// numbers.
QString describe(const QDoubleSpinBox& box)
{
    return QStringLiteral("%1..%2 /%3 =%4 '%5'")
        .arg(box.minimum())
        .arg(box.maximum())
        .arg(box.decimals())
        .arg(box.value())
        .arg(box.suffix());
}

// Uses the maximum as the value, because each change of range is expected to move the value to the
// new maximum.
QString describe(const CurrentRow& row)
{
    return QStringLiteral("%1..%2 /%3 =%4 '%5'")
        .arg(row.minimum)
        .arg(row.maximum)
        .arg(row.decimals)
        .arg(row.maximum)
        .arg(row.suffix);
}

}  // namespace

class TestEntryFields : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default locale only affects widgets created after this call, so it has to come
        // before any field exists.
        QLocale::setDefault(QLocale::c());
        applyLightTheme(*qApp);
    }

    // The volt field spans ±10.5 with three decimals. The time field runs from 0.1 to 86400 (one
    // day) with two decimals, and its suffix argument is shown after a space. The time field's
    // default value is its minimum, 0.1.
    void fieldSettings()
    {
        const VoltSpinBox volts(2.5);
        QCOMPARE(volts.value(), 2.5);
        QCOMPARE(volts.minimum(), -10.5);
        QCOMPARE(volts.maximum(), 10.5);
        QCOMPARE(volts.decimals(), 3);
        QCOMPARE(volts.singleStep(), 0.01);
        QCOMPARE(volts.text(), QStringLiteral("2.500 V"));
        QCOMPARE(VoltSpinBox().value(), 0.0);

        const TimeSpinBox settle(1.5, QStringLiteral("s"));
        QCOMPARE(settle.minimum(), 0.1);
        QCOMPARE(settle.maximum(), 86400.0);
        QCOMPARE(settle.decimals(), 2);
        QCOMPARE(settle.singleStep(), 0.01);
        QCOMPARE(settle.text(), QStringLiteral("1.50 s"));
        const TimeSpinBox plain;
        QCOMPARE(plain.value(), 0.1);
        QCOMPARE(plain.suffix(), QString());
    }

    // Each row gives the field kind, the keys, whether editing ends by focus loss or by Return,
    // and the expected value and text. Out-of-range input is clamped, not refused: "99999" becomes
    // 9999. A point typed into a whole-number field is dropped, so "12.5" becomes 125. In C the
    // comma groups thousands, so "1,000" reads as 1000. Extra decimals are rounded: "1.23456"
    // becomes 1.235. In "1e3" the "e" is dropped, so 13 clamps to 10.5.
    void fixesUpWhenEditingEnds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("byFocusLoss");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("above maximum") << "bounded 10-9999"
                                       << "99999" << false << 9999.0 << "9999";
        QTest::newRow("below minimum, focus lost") << "bounded 10-9999"
                                                   << "5" << true << 10.0 << "10";
        QTest::newRow("negative") << "bounded 10-9999"
                                  << "-3" << false << 10.0 << "10";
        QTest::newRow("huge") << "bounded 10-9999"
                              << "99999999999999999999" << false << 9999.0 << "9999";
        QTest::newRow("in range") << "bounded 10-9999"
                                  << "42" << false << 42.0 << "42";
        QTest::newRow("junk keeps the value") << "bounded 10-9999"
                                              << "abc" << false << 100.0 << "100";
        QTest::newRow("decimal point in a whole field") << "bounded 10-9999"
                                                        << "12.5" << false << 125.0 << "125";
        QTest::newRow("group separator in a whole field") << "bounded 10-9999"
                                                          << "1,000" << false << 1000.0 << "1000";
        QTest::newRow("volts above") << "volts"
                                     << "25" << false << 10.5 << "10.500 V";
        QTest::newRow("volts below") << "volts"
                                     << "-99" << false << -10.5 << "-10.500 V";
        QTest::newRow("minus eleven") << "volts"
                                      << "-11" << false << -10.5 << "-10.500 V";
        QTest::newRow("too many decimals") << "volts"
                                           << "1.23456" << false << 1.235 << "1.235 V";
        QTest::newRow("too many decimals, focus lost") << "volts"
                                                       << "-2.0004" << true << -2.0 << "-2.000 V";
        QTest::newRow("above and too precise") << "volts"
                                               << "10.5004" << false << 10.5 << "10.500 V";
        QTest::newRow("leading point") << "volts"
                                       << ".5" << false << 0.5 << "0.500 V";
        QTest::newRow("plus sign") << "volts"
                                   << "+3" << false << 3.0 << "3.000 V";
        QTest::newRow("junk") << "volts"
                              << "x!" << false << 0.0 << "0.000 V";
        QTest::newRow("lone minus") << "volts"
                                    << "-" << false << 0.0 << "0.000 V";
        QTest::newRow("exponent refused") << "volts"
                                          << "1e3" << false << 10.5 << "10.500 V";
        QTest::newRow("seconds above") << "seconds"
                                       << "75" << false << 59.9 << "59.9 s";
        QTest::newRow("seconds rounded") << "seconds"
                                         << "12.34" << true << 12.3 << "12.3 s";
        QTest::newRow("time below minimum") << "time"
                                            << "0" << false << 0.1 << "0.10 s";
        QTest::newRow("time a day and more") << "time"
                                             << "100000" << false << 86400.0 << "86400.00 s";
    }
    // With keyboard tracking off, the value may change only when editing ends. The text is
    // compared too, so formatting and suffix must match the committed value.
    void fixesUpWhenEditingEnds()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(bool, byFocusLoss);
        QFETCH(double, value);
        QFETCH(QString, text);
        const auto box = makeField(field);
        box->setKeyboardTracking(false);
        typeInto(box.get(), keys);
        if (byFocusLoss) {
            leaveField(box.get());
        } else {
            QTest::keyClick(box.get(), Qt::Key_Return);
        }
        QCOMPARE(valueOf(box.get()), value);
        QCOMPARE(box->text(), text);
    }

    // After setRange(10, 9999) the box holds 10. The typed "99999" stays in the editor as it is
    // until Return, and only then is one valueChanged emitted, with 9999.
    void outOfRangeTextIsHeldWhileTyping()
    {
        BoundedSpinBox box;
        box.setRange(10, 9999);
        box.setKeyboardTracking(false);
        QSignalSpy changes(&box, &QSpinBox::valueChanged);
        typeInto(&box, QStringLiteral("99999"));
        // Nothing refused, nothing changed yet.
        QCOMPARE(editorOf(&box)->text(), QStringLiteral("99999"));
        QCOMPARE(box.value(), 10);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), 9999);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toInt(), 9999);
    }

    // With tracking on (the default), acceptable text is committed at each key, so "7.25" is the
    // value at once. Over the volt field, "2" commits 2.0, but "25" is above the maximum and waits
    // until Return clamps it to 10.5.
    void keyboardTrackingTakesAcceptableTextAtOnce()
    {
        VoltSpinBox box;
        QSignalSpy changes(&box, &QDoubleSpinBox::valueChanged);
        typeInto(&box, QStringLiteral("7.25"));
        QCOMPARE(box.value(), 7.25);
        QCOMPARE(changes.last().first().toDouble(), 7.25);
        // Intermediate text waits for the end of editing.
        typeInto(&box, QStringLiteral("25"));
        QCOMPARE(box.value(), 2.0);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), 10.5);
    }

    // In C the comma is dropped, so "1,5" reads as 15 and clamps to 10.5. In German both the comma
    // and the point read as decimal separators. German input with a comma is refused key by key
    // instead of being clamped or rounded: "1,23456" stops at 1,234, where the C row "1.23456"
    // rounds to 1.235.
    void decimalSeparatorOfTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("point in C") << QLocale::c() << "1.5"
                                    << "1.5 V" << 1.5;
        // In C the comma groups thousands; it is refused, not silently dropped.
        QTest::newRow("comma in C refused") << QLocale::c() << "1,5"
                                            << "15 V" << 10.5;
        QTest::newRow("comma in German") << german << "1,5"
                                         << "1,5 V" << 1.5;
        QTest::newRow("point in German still reads") << german << "1.5"
                                                     << "1.5 V" << 1.5;
        // Text with the locale's comma follows Qt's own rules, which refuse the keys that
        // leave the range or pass the decimals.
        QTest::newRow("comma above range in German") << german << "12,5"
                                                     << "125 V" << 10.5;
        QTest::newRow("too many decimals in German") << german << "1,23456"
                                                     << "1,234 V" << 1.234;
    }
    void decimalSeparatorOfTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(double, value);
        VoltSpinBox box;
        box.setLocale(locale);
        box.setKeyboardTracking(false);
        typeInto(&box, keys);
        QCOMPARE(box.text(), shown);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        // After Return, the displayed text must be exactly the box's own formatting of its value
        // plus its suffix, with no trace of the typed form.
        QCOMPARE(box.text(), box.textFromValue(box.value()) + box.suffix());
    }

    // Once the number is deleted, the suffix " V" remains. Pasting "abc" is refused outright.
    // Pasting "42" is kept as text and clamped to 10.5 on Return. A pasted "-3.25 V" over the
    // whole text, suffix included, reads as -3.25.
    void pastedText()
    {
        VoltSpinBox box;
        box.setKeyboardTracking(false);
        QLineEdit* editor = editorOf(&box);
        // Emptied as a user would by deleting the number.
        box.selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        paste(editor, QStringLiteral("abc"));
        QCOMPARE(editor->text(), QStringLiteral(" V"));
        paste(editor, QStringLiteral("42"));
        QCOMPARE(editor->text(), QStringLiteral("42 V"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), 10.5);
        // A whole pasted value with its suffix reads as typed.
        editor->selectAll();
        paste(editor, QStringLiteral("-3.25 V"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), -3.25);
    }

    void currentTables_data()
    {
        QTest::addColumn<bool>("positive");
        QTest::newRow("signed") << false;
        QTest::newRow("positive") << true;
    }
    // A new box must equal row 0 and step by 1.0. The double loop covers all 36 ordered pairs of
    // ranges 0–5. When a change moves the value, the last value reported must be the new maximum.
    void currentTables()
    {
        QFETCH(bool, positive);
        std::unique_ptr<CurrentSpinBox> box(positive ? new PositiveCurrentSpinBox : new CurrentSpinBox);
        QCOMPARE(describe(*box), describe(currentRow(0, positive)));
        QCOMPARE(box->singleStep(), 1.0);
        // Every range from every other: the order of the changes must not matter (a minimum
        // of 0.01 set while one decimal is in force would round to 0).
        for (int from = 0; from <= 5; ++from) {
            for (int to = 0; to <= 5; ++to) {
                box->setCurrentRange(from);
                QSignalSpy changes(box.get(), &QDoubleSpinBox::valueChanged);
                box->setCurrentRange(to);
                QVERIFY2(describe(*box) == describe(currentRow(to, positive)),
                         qPrintable(QStringLiteral("%1 -> %2: %3").arg(from).arg(to).arg(describe(*box))));
                if (changes.count() > 0) {
                    QCOMPARE(changes.last().first().toDouble(), currentRow(to, positive).maximum);
                }
            }
        }
        // Numbers beyond the table change nothing.
        box->setCurrentRange(3);
        // Range 3 allows 1234.5 (maximum 2000, one decimal). Indices 7, 6 and −1 must then leave
        // the range, the value and the signals untouched.
        for (const int other : {7, 6, -1}) {
            box->setValue(1234.5);
            QSignalSpy changes(box.get(), &QDoubleSpinBox::valueChanged);
            box->setCurrentRange(other);
            QCOMPARE(describe(*box), QStringLiteral("%1..2000 /1 =1234.5 ' %2A'").arg(positive ? 1 : -2000).arg(mu));
            QCOMPARE(changes.count(), 0);
        }
    }

    // Each range change moves the value to the new maximum, and the text follows the new decimals
    // and suffix. Going from one decimal to three must still leave the minimum at 0.01, not at a
    // value rounded to one decimal.
    void positiveRangesThreeThenTwo()
    {
        PositiveCurrentSpinBox box;
        box.setCurrentRange(3);
        QCOMPARE(box.minimum(), 1.0);
        QCOMPARE(box.maximum(), 2000.0);
        QCOMPARE(box.decimals(), 1);
        QCOMPARE(box.value(), 2000.0);
        QCOMPARE(box.suffix(), QStringLiteral(" ") + mu + QStringLiteral("A"));
        QCOMPARE(box.text(), QStringLiteral("2000.0 ") + mu + QStringLiteral("A"));
        box.setCurrentRange(2);
        QCOMPARE(box.minimum(), 0.01);
        QCOMPARE(box.maximum(), 20.0);
        QCOMPARE(box.decimals(), 3);
        QCOMPARE(box.value(), 20.0);
        QCOMPARE(box.text(), QStringLiteral("20.000 mA"));
    }

    // Construction runs the override exactly once, with index 0, giving 225 from 200 × 1.125. With
    // new_ranges false, index 0 gives the fixed 165. Index 2 reads the 2000 µA row and gives 2250,
    // with its minimum of 1.0.
    void subclassRuleRunsDuringConstruction()
    {
        const LimitLikeSpinBox box;
        QCOMPARE(box.calls, QList<int>{0});
        QCOMPARE(box.minimum(), 0.1);
        QCOMPARE(box.maximum(), 225.0);
        QCOMPARE(box.value(), 225.0);
        QCOMPARE(box.decimals(), 2);
        QCOMPARE(box.suffix(), QStringLiteral(" mA"));
        QCOMPARE(box.singleStep(), 1.0);
        LimitLikeSpinBox older;
        older.new_ranges = false;
        older.setCurrentRange(0);
        QCOMPARE(older.maximum(), 165.0);
        older.setCurrentRange(2);
        QCOMPARE(older.maximum(), 2250.0);
        QCOMPARE(older.minimum(), 1.0);
    }

    // The older list differs only in item 1, "150 mA". Refilling clears the box and adds items
    // again, so currentIndexChanged fires twice: −1 when emptied, then 0 when the first item
    // arrives. This happens even though the index was 3. A refill after item 0 was removed brings
    // the full list back. The oversampling combo holds nine powers of two, from 128 to 32768, and
    // starts at 4096 (index 5).
    void rangeLists()
    {
        const QStringList newer{QStringLiteral("Autorange"),       QStringLiteral("200 mA"),
                                QStringLiteral("20 mA"),           QStringLiteral("2000 ") + mu + "A",
                                QStringLiteral("200 ") + mu + "A", QStringLiteral("20 ") + mu + "A"};
        QStringList older = newer;
        older[1] = QStringLiteral("150 mA");
        const auto items = [](const QComboBox& box) {
            QStringList texts;
            for (int i = 0; i < box.count(); ++i) {
                texts << box.itemText(i);
            }
            return texts;
        };
        RangeComboBox box;
        QCOMPARE(items(box), newer);
        QCOMPARE(box.currentIndex(), 0);
        box.setCurrentIndex(3);
        QSignalSpy indexChanges(&box, &QComboBox::currentIndexChanged);
        box.setOldVersionRanges();
        QCOMPARE(items(box), older);
        QCOMPARE(box.itemText(1), QStringLiteral("150 mA"));
        QCOMPARE(indexChanges.count(), 2);
        QCOMPARE(indexChanges.at(0).first().toInt(), -1);
        QCOMPARE(indexChanges.at(1).first().toInt(), 0);
        // A view without automatic ranging removes item 0 again after each refill.
        box.removeItem(0);
        box.setNewVersionRanges();
        QCOMPARE(items(box), newer);
        QCOMPARE(box.currentIndex(), 0);

        const OSRComboBox rates;
        QCOMPARE(items(rates), (QStringList{"128", "256", "512", "1024", "2048", "4096", "8192", "16384", "32768"}));
        QCOMPARE(rates.currentIndex(), 5);
        QCOMPARE(rates.currentText(), QStringLiteral("4096"));
    }

    void saveNameRefusesForbiddenCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("colon in a name") << "data:1"
                                         << "data1";
        QTest::newRow("all nine") << "a\\b/c:d*e?f\"g<h>i|j"
                                  << "abcdefghij";
        QTest::newRow("blanks, dots and dashes stay") << "run 1.v2-final_ok"
                                                      << "run 1.v2-final_ok";
        QTest::newRow("non-ASCII stays") << "messung-" + mu << "messung-" + mu;
    }
    void saveNameRefusesForbiddenCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SaveLineEdit edit;
        typeText(&edit, typed);
        QCOMPARE(edit.text(), kept);
    }

    void saveNamePasteAndTips()
    {
        SaveLineEdit edit(QStringLiteral("log"));
        QCOMPARE(edit.text(), QStringLiteral("log"));
        QCOMPARE(edit.placeholderText(), QStringLiteral("Enter file name"));
        QCOMPARE(edit.toolTip(), QStringLiteral("Cannot contain any of the following:\n\\ / : * ? \" < > |"));
        // Moves the cursor to the end without selecting, so the pastes append. A paste that holds
        // any forbidden character is refused whole, so "_2024/05" does not leave "log_202405". A
        // refused paste over a selection also keeps the old text.
        edit.end(false);
        paste(&edit, QStringLiteral("_2024/05"));
        QCOMPARE(edit.text(), QStringLiteral("log"));
        paste(&edit, QStringLiteral("_2024-05"));
        QCOMPARE(edit.text(), QStringLiteral("log_2024-05"));
        edit.selectAll();
        paste(&edit, QStringLiteral("C:\\temp"));
        QCOMPARE(edit.text(), QStringLiteral("log_2024-05"));
    }

    void directoryFieldFolderButtonFollowsTheTheme()
    {
        applyLightTheme(*qApp);
        DirectoryLineEdit edit(QStringLiteral("/tmp"));
        QCOMPARE(edit.text(), QStringLiteral("/tmp"));
        QCOMPARE(edit.placeholderText(), QStringLiteral("Select a directory"));
        QVERIFY(edit.actions().contains(edit.open));
        QSignalSpy triggered(edit.open, &QAction::triggered);
        edit.open->trigger();
        QCOMPARE(triggered.count(), 1);

        // The icon is drawn at 32×32. Since the alpha check is strict, the first of several
        // equally opaque pixels gives the colour.
        const auto inkOf = [&edit] {
            // The glyph's ink: the colour of its most opaque pixel.
            const QImage image = edit.open->icon().pixmap(QSize(32, 32)).toImage();
            QColor ink;
            int best = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() > best) {
                        best = c.alpha();
                        ink = c;
                    }
                }
            }
            return ink.rgb();
        };
        QCOMPARE(inkOf(), lightPalette().color(QPalette::ButtonText).rgb());
        applyDarkTheme(*qApp);
        // Kept until told.
        QCOMPARE(inkOf(), lightPalette().color(QPalette::ButtonText).rgb());
        edit.updateTheme();
        QCOMPARE(inkOf(), darkPalette().color(QPalette::ButtonText).rgb());
        applyLightTheme(*qApp);
    }

    void timeWidgetFields()
    {
        TimeWidget time;
        const struct {
            QAbstractSpinBox* field;
            double minimum;
            double maximum;
            QString suffix;
        } fields[] = {{time.hour_spinbox, 0, 999, QStringLiteral(" h")},
                      {time.minute_spinbox, 0, 59, QStringLiteral(" m")},
                      {time.second_spinbox, 0, 59.9, QStringLiteral(" s")}};
        // Each field must start at 0, wait for the end of editing before committing, keep a
        // minimum horizontal size policy and expand vertically.
        for (const auto& f : fields) {
            // Direct children, so that the stylesheet's "TimeWidget>QSpinBox" rule reaches them.
            QCOMPARE(f.field->parentWidget(), &time);
            QVERIFY(!f.field->keyboardTracking());
            QCOMPARE(f.field->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
            QCOMPARE(f.field->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(valueOf(f.field), 0.0);
        }
        QCOMPARE(time.hour_spinbox->maximum(), 999);
        QCOMPARE(time.hour_spinbox->suffix(), QStringLiteral(" h"));
        QCOMPARE(time.minute_spinbox->maximum(), 59);
        QCOMPARE(time.minute_spinbox->suffix(), QStringLiteral(" m"));
        QCOMPARE(time.second_spinbox->maximum(), 59.9);
        QCOMPARE(time.second_spinbox->decimals(), 1);
        QCOMPARE(time.second_spinbox->suffix(), QStringLiteral(" s"));
    }

    void timeWidgetSignals_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("seconds");
        // The first column indexes hour, minute, second. Values are clamped within their own
        // field, not carried: 75 minutes becomes 59, not 1 h 15 m.
        QTest::newRow("minutes") << 1 << "5" << 0 << 5 << 0.0;
        QTest::newRow("hours") << 0 << "12" << 12 << 0 << 0.0;
        QTest::newRow("seconds") << 2 << "7.5" << 0 << 0 << 7.5;
        QTest::newRow("no carrying, minutes bounded") << 1 << "75" << 0 << 59 << 0.0;
        QTest::newRow("seconds bounded") << 2 << "61" << 0 << 0 << 59.9;
    }
    // Typing alone emits nothing. Return emits exactly one time_signal, carrying a LongTime with
    // all three fields.
    void timeWidgetSignals()
    {
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(double, seconds);
        TimeWidget time;
        QSignalSpy times(&time, &TimeWidget::time_signal);
        QAbstractSpinBox* const fields[] = {time.hour_spinbox, time.minute_spinbox, time.second_spinbox};
        typeInto(fields[field], keys);
        QCOMPARE(times.count(), 0);
        QTest::keyClick(fields[field], Qt::Key_Return);
        QCOMPARE(times.count(), 1);
        const auto emitted = times.first().first().value<models::LongTime>();
        QCOMPARE(emitted.hours, hours);
        QCOMPARE(emitted.minutes, minutes);
        QCOMPARE(emitted.seconds, seconds);
    }

    void timeWidgetCarriesAllThreeFields()
    {
        TimeWidget time;
        time.hour_spinbox->setValue(1);
        time.second_spinbox->setValue(30.5);
        QSignalSpy times(&time, &TimeWidget::time_signal);
        // Setting one field emits a time that also carries the other two fields' current values.
        time.minute_spinbox->setValue(5);
        QCOMPARE(times.count(), 1);
        const auto emitted = times.first().first().value<models::LongTime>();
        QCOMPARE(emitted.hours, 1);
        QCOMPARE(emitted.minutes, 5);
        QCOMPARE(emitted.seconds, 30.5);
        // An owner narrows the seconds, as the logger's duration entry does: whole seconds.
        time.second_spinbox->setDecimals(0);
        time.second_spinbox->setMaximum(59);
        // After its owner narrows the seconds to no decimals, a typed 2.6 is committed as 3, shown
        // as "3 s".
        typeInto(time.second_spinbox, QStringLiteral("2.6"));
        QTest::keyClick(time.second_spinbox, Qt::Key_Return);
        QCOMPARE(time.second_spinbox->value(), 3.0);
        QCOMPARE(time.second_spinbox->text(), QStringLiteral("3 s"));
    }
};

QTEST_MAIN(TestEntryFields)
#include "test_entryfields.moc"
