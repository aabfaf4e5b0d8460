// The display widgets, the error dialog and setTips.

#include "KelvraWidgets/ErrorDialog.h"
#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/FixedLabel.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage rendering(const QString& text)
{
    OutputLCD lcd(text);
    lcd.resize(280, 80);
    return lcd.grab().toImage();
}

}  // namespace

class TestDisplayWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        addOpenSans();
        applyLightTheme(*qApp);
    }

    void outputLcdProperties();
    void outputLcdAlignsRight_data();
    void outputLcdAlignsRight();
    void expandingLabel();
    void fixedLabel();
    void errorDialog();
    void errorDialogKeepsMarkupLiteral();
    void setTipsGivesBothTips();
};

void TestDisplayWidgets::outputLcdProperties()
{
    OutputLCD lcd;
    QCOMPARE(lcd.digitCount(), 7);
    QCOMPARE(lcd.segmentStyle(), QLCDNumber::Flat);
    QVERIFY(!lcd.smallDecimalPoint());
    QCOMPARE(lcd.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(lcd.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

void TestDisplayWidgets::outputLcdAlignsRight_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("padded");
    QTest::addColumn<QString>("misplaced");
    QTest::newRow("placeholder") << QString() << QStringLiteral(" --.---") << QStringLiteral("--.--- ");
    // The point takes a whole position, so six characters leave exactly one free.
    QTest::newRow("1.2000") << QStringLiteral("1.2000") << QStringLiteral(" 1.2000") << QStringLiteral("1.2000 ");
    QTest::newRow("full width") << QStringLiteral("-1.2345") << QStringLiteral("-1.2345") << QStringLiteral(" -1.234");
}

void TestDisplayWidgets::outputLcdAlignsRight()
{
    QFETCH(QString, shown);
    QFETCH(QString, padded);
    QFETCH(QString, misplaced);
    OutputLCD lcd;
    if (!shown.isNull()) {
        lcd.display(shown);
    }
    lcd.resize(280, 80);
    const QImage image = lcd.grab().toImage();
    QCOMPARE(image, rendering(padded));
    QVERIFY(image != rendering(misplaced));
}

void TestDisplayWidgets::expandingLabel()
{
    ExpandingLabel empty;
    QVERIFY(empty.text().isEmpty());
    ExpandingLabel label(QStringLiteral("mV"));
    QCOMPARE(label.text(), QStringLiteral("mV"));
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    label.setToolTip(QStringLiteral("Voltage in millivolts"));
    QSignalSpy entered(&label, &ExpandingLabel::mouse_enter);
    QSignalSpy left(&label, &ExpandingLabel::mouse_leave);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).toString(), QStringLiteral("Voltage in millivolts"));
    QCOMPARE(left.count(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(left.count(), 1);
    QCOMPARE(entered.count(), 1);
}

void TestDisplayWidgets::fixedLabel()
{
    FixedLabel label(QStringLiteral("SMU 1"));
    QCOMPARE(label.text(), QStringLiteral("SMU 1"));
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(FixedLabel().text().isEmpty());
}

void TestDisplayWidgets::errorDialog()
{
    const QStringList trace{QStringLiteral("Traceback (innermost call first):"), QStringLiteral("  at main in quillon"),
                            QStringLiteral("ConnectionError: SMU 1 returned no values.")};
    ErrorDialog dialog(QStringLiteral("Kelvra Quillon"), trace, QStringLiteral("/tmp/Kelvra Quillon.log"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvra Quillon Error"));
    const QStringList lines = dialog.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Kelvra Quillon has encountered an unexpected error."));
    QCOMPARE(lines.at(1), QStringLiteral("It has been logged in /tmp/Kelvra Quillon.log"));
    QCOMPARE(dialog.detailedText(), trace.join(QLatin1Char('\n')));
    QCOMPARE(dialog.icon(), QMessageBox::Critical);
    QCOMPARE(dialog.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!dialog.windowIcon().availableSizes().isEmpty());

    // The trace is offered behind the details button.
    bool hasDetailsButton = false;
    for (QAbstractButton* button : dialog.buttons()) {
        hasDetailsButton = hasDetailsButton || dialog.buttonRole(button) == QMessageBox::ActionRole;
    }
    QVERIFY(hasDetailsButton);
}

void TestDisplayWidgets::errorDialogKeepsMarkupLiteral()
{
    ErrorDialog dialog(QStringLiteral("Kelvra Quillon"), {}, QStringLiteral("/tmp/<b>odd</b> & name.log"));
    QCOMPARE(dialog.textFormat(), Qt::PlainText);
    QVERIFY(dialog.text().endsWith(QStringLiteral("/tmp/<b>odd</b> & name.log")));
    QVERIFY(dialog.detailedText().isEmpty());
}

void TestDisplayWidgets::setTipsGivesBothTips()
{
    QCheckBox toggle;
    QLabel label;
    QPushButton untouched;
    setTips(QStringLiteral("Switch SMU 1 on or off."), &toggle, &label);
    for (QWidget* widget : {static_cast<QWidget*>(&toggle), static_cast<QWidget*>(&label)}) {
        QCOMPARE(widget->toolTip(), QStringLiteral("Switch SMU 1 on or off."));
        QCOMPARE(widget->statusTip(), QStringLiteral("Switch SMU 1 on or off."));
    }
    QVERIFY(untouched.toolTip().isEmpty());

    setTips(QStringLiteral("Output voltage."), QList<QWidget*>{&untouched, nullptr});
    QCOMPARE(untouched.toolTip(), QStringLiteral("Output voltage."));
    QCOMPARE(untouched.statusTip(), QStringLiteral("Output voltage."));
}

QTEST_MAIN(TestDisplayWidgets)
#include "test_display_widgets.moc"
