/*
 * Qt Test suite for the custom button widgets. It covers the class names that stylesheets match,
 * icon sizes that follow the widget size, refusal of bad scales and themes, and the power toggle's
 * tints and glyphs through hover, press, release, key and theme steps. It also checks the toggle
 * switch's geometry, slide animation and painted colours. Each data-driven test pairs an _data
 * function that adds rows with a body that fetches them by column name. Tests that switch the
 * application palette end by setting it back to light, so the tests after them start from the
 * palette set in initTestCase.
 */
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/AutoSizeIconButton.h"
#include "KelvraWidgets/CheckableControlButton.h"
#include "KelvraWidgets/ControlButton.h"
#include "KelvraWidgets/IconButton.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "util/Failures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

void hoverEnter(QWidget* widget)
{
    // The event carries the centre point as its local, scene and global position and is delivered
    // straight through sendEvent, so the hover state changes without moving the real cursor.
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent enter(inside, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &enter);
}

void hoverLeave(QWidget* widget)
{
    // A plain Leave event ends hover; it needs no position.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The message of the util::BadArgument that `action` threw, "" when it threw none.
QString refusalOf(const std::function<void()>& action)
{
    // Only util::BadArgument is caught. Any other exception escapes and fails the test, and an
    // action that returns normally gives an empty string.
    try {
        action();
    } catch (const util::BadArgument& refusal) {
        return refusal.message();
    }
    return {};
}

QColor blended(const QColor& colour, const QColor& background, double opacity)
{
    const auto mix = [opacity](int over, int under) {
        // Each channel is a linear mix. With opacity 0.8, over 200 and under 100 give 200*0.8 +
        // 100*0.2 = 180. lround rounds halves away from zero; alpha is dropped.
        return static_cast<int>(std::lround(over * opacity + under * (1.0 - opacity)));
    };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    // A painted pixel may differ from the computed blend by up to 2 in each of red, green and
    // blue; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

void usePalette(const QString& theme)
{
    // Any name other than "light" selects the dark palette.
    QApplication::setPalette(theme == QLatin1String("light") ? lightPalette() : darkPalette());
}

}  // namespace

class TestButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { usePalette(QStringLiteral("light")); }

    // A stylesheet type selector matches metaObject()->className(), so each class must report
    // exactly these names.
    void classNamesForStylesheets()
    {
        QCOMPARE(IconButton().metaObject()->className(), "IconButton");
        QCOMPARE(AutoSizeIconButton().metaObject()->className(), "AutoSizeIconButton");
        QCOMPARE(RGIconToggleButton(QStringLiteral("mdi6.power")).metaObject()->className(), "RGIconToggleButton");
        QCOMPARE(ControlButton().metaObject()->className(), "ControlButton");
        QCOMPARE(AutoSizeControlButton().metaObject()->className(), "AutoSizeControlButton");
        QCOMPARE(CheckableControlButton(QStringLiteral("mdi6.pause")).metaObject()->className(),
                 "CheckableControlButton");
        QCOMPARE(ToggleSwitch().metaObject()->className(), "ToggleSwitch");
    }

    void iconSizes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("side");
        // The expected side is the smaller of width and height times the scale, truncated. 120x80
        // at 0.75 gives 80*0.75 = 60, and 33x100 at 0.5 gives 16.5, cut to 16.
        QTest::newRow("channel panel power button") << "power" << QSize(120, 80) << 0.75 << 60;
        QTest::newRow("legend power button") << "power" << QSize(50, 50) << 0.9 << 45;
        QTest::newRow("truncated") << "auto" << QSize(33, 100) << 0.5 << 16;
        QTest::newRow("scale 0") << "auto" << QSize(40, 40) << 0.0 << 0;
        QTest::newRow("scale 1") << "auto" << QSize(40, 30) << 1.0 << 30;
        // The control and checkable kinds are built without a scale, yet their sides match 0.75 of
        // the smaller dimension. 50x101 gives 37.5, cut to 37; the scale column must stay 0.75 for
        // the resize check below.
        QTest::newRow("control button") << "control" << QSize(80, 60) << 0.75 << 45;
        QTest::newRow("checkable control button") << "checkable" << QSize(50, 101) << 0.75 << 37;
    }
    void iconSizes()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(int, side);
        std::unique_ptr<QAbstractButton> button;
        if (kind == QLatin1String("power")) {
            button = std::make_unique<RGIconToggleButton>(QStringLiteral("mdi6.power"), QString(), scale);
        } else if (kind == QLatin1String("auto")) {
            button = std::make_unique<AutoSizeIconButton>(QIcon(), scale);
        } else if (kind == QLatin1String("control")) {
            button = std::make_unique<AutoSizeControlButton>();
        } else {
            button =
                std::make_unique<CheckableControlButton>(QStringLiteral("mdi6.grid-off"), QStringLiteral("mdi6.grid"));
        }
        // Clearing the minimum size lets resize go below limits such as ControlButton's 50x50
        // minimum, as the 33-wide row needs.
        button->setMinimumSize(0, 0);
        button->resize(size);
        button->show();
        // The size is only compared once the window is exposed and the resize has been handled.
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        QCOMPARE(button->iconSize(), QSize(side, side));
        // And it follows a later resize.
        button->resize(size * 2);
        // The same rule applied to the doubled size. 33x100 becomes 66x200, and 66*0.5 = 33.
        // QTRY_COMPARE polls because the new icon size may arrive through the event loop; scale 0
        // stays 0.
        const int larger = static_cast<int>(2 * std::min(size.width(), size.height()) * scale);
        QTRY_COMPARE(button->iconSize(), QSize(larger, larger));
    }

    void fixedIconSize()
    {
        // Without a size argument IconButton keeps a fixed 15x15 icon; the second constructor
        // argument sets the side.
        QCOMPARE(IconButton().iconSize(), QSize(15, 15));
        QCOMPARE(IconButton(QIcon(), 24).iconSize(), QSize(24, 24));
        QVERIFY(IconButton().icon().isNull());
        QCOMPARE(AutoSizeIconButton().scale(), 0.75);
    }

    void scaleOutsideZeroToOneIsRefused_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("negative") << -0.1;
        QTest::newRow("above one") << 1.1;
        // NaN fails every comparison, so it is refused only if the range check rejects it
        // explicitly. 0 and 1 themselves are accepted, as the "scale 0" and "scale 1" icon rows
        // show.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void scaleOutsideZeroToOneIsRefused()
    {
        QFETCH(double, scale);
        const QString message = QStringLiteral("Scale must be a float between 0 and 1.");
        QWidget parent;
        // The button is built with a parent inside the lambda, so the refusal must come from the
        // constructor before the object is kept.
        QCOMPARE(refusalOf([&] { AutoSizeIconButton button(QIcon(), scale, &parent); }), message);
        QCOMPARE(refusalOf([&] { RGIconToggleButton button(QStringLiteral("mdi6.power"), QString(), scale, &parent); }),
                 message);
        // Nothing half-built stays behind in the parent.
        QVERIFY(parent.findChildren<QAbstractButton*>().isEmpty());
    }

    void powerButtonTints_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("tints");
        QTest::addColumn<bool>("checked");
        // Tints are compared step by step: the tint at index i is the one expected after step i.
        // After leaving, a checked button shows the same tint as the "theme change while on" row's
        // first entry.
        QTest::newRow("click, dark") << QStringList{"enter", "press", "release", "leave"}
                                     << QStringList{"#d23c6c", "#9c0837", "#13b44f", "#009639"} << true;
        QTest::newRow("click, light") << QStringList{"theme light", "enter", "press", "release", "leave"}
                                      << QStringList{"#a5113f", "#b74165", "#7c0d2f", "#389d7d", "#06845c"} << true;
        QTest::newRow("click twice") << QStringList{"enter", "press", "release", "press", "release", "leave"}
                                     << QStringList{"#d23c6c", "#9c0837", "#13b44f", "#007b2e", "#d23c6c", "#c3144b"}
                                     << false;
        // Releasing at (500, 500), outside the 120x120 button, is no click. The tint returns to
        // the unchecked base at once, and the button stays unchecked.
        QTest::newRow("released outside") << QStringList{"enter", "press", "release outside", "leave"}
                                          << QStringList{"#d23c6c", "#9c0837", "#c3144b", "#c3144b"} << false;
        // A theme change while checked re-tints at once, and switching back restores the first
        // tint exactly.
        QTest::newRow("theme change while on") << QStringList{"set on", "theme light", "theme dark"}
                                               << QStringList{"#009639", "#06845c", "#009639"} << true;
        QTest::newRow("set on twice, light")
            << QStringList{"theme light", "set on", "set on"} << QStringList{"#a5113f", "#06845c", "#06845c"} << true;
        // setChecked from code drops the hover tint even though no Leave event was sent.
        QTest::newRow("set drops the hover tint")
            << QStringList{"enter", "set off"} << QStringList{"#d23c6c", "#c3144b"} << false;
        // Space both checks and unchecks without any hover, ending on the base tint.
        QTest::newRow("keyboard") << QStringList{"space", "space"} << QStringList{"#009639", "#c3144b"} << false;
        // A refused theme leaves both the theme name and the tint as they were.
        QTest::newRow("bad theme changes nothing")
            << QStringList{"set on", "theme blue"} << QStringList{"#009639", "#009639"} << true;
    }
    void powerButtonTints()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, tints);
        QFETCH(bool, checked);
        RGIconToggleButton button(QStringLiteral("mdi6.power"));
        button.resize(120, 120);
        // Every row starts from a fresh button whose own theme is "dark" with the unchecked tint,
        // even though the application palette is light.
        QCOMPARE(button.theme(), QStringLiteral("dark"));
        QCOMPARE(button.tint(), QColor(0xC3, 0x14, 0x4B));
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            if (step == QLatin1String("enter")) {
                hoverEnter(&button);
            } else if (step == QLatin1String("leave")) {
                hoverLeave(&button);
            } else if (step == QLatin1String("press")) {
                QTest::mousePress(&button, Qt::LeftButton);
            } else if (step == QLatin1String("release")) {
                QTest::mouseRelease(&button, Qt::LeftButton);
            } else if (step == QLatin1String("release outside")) {
                QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(500, 500));
            } else if (step == QLatin1String("space")) {
                QTest::keyClick(&button, Qt::Key_Space);
            } else if (step.startsWith(QLatin1String("set "))) {
                button.setChecked(step == QLatin1String("set on"));
            } else if (step.startsWith(QLatin1String("theme "))) {
                // mid(6) drops "theme " (six characters) and leaves the name.
                const QString theme = step.mid(6);
                const QString refusal = refusalOf([&] { button.updateTheme(theme); });
                if (theme == QLatin1String("blue")) {
                    QCOMPARE(refusal, QStringLiteral("Theme must be one of ['dark', 'light']"));
                    QCOMPARE(button.theme(), QStringLiteral("dark"));
                } else {
                    QCOMPARE(refusal, QString());
                }
            }
            // On failure the message names the step and the actual tint, to show where the
            // sequence went off.
            QVERIFY2(button.tint() == QColor(tints[i]),
                     qPrintable(QStringLiteral("after %1: %2").arg(step, button.tint().name())));
        }
        QCOMPARE(button.isChecked(), checked);
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.power"));
        QVERIFY(!button.icon().isNull());
    }

    void powerButtonGlyphsAndSignals()
    {
        RGIconToggleButton button(QStringLiteral("mdi6.power-plug-off"), QStringLiteral("mdi6.power-plug"));
        // The first glyph is for unchecked and the second for checked, as the glyph() checks below
        // confirm.
        QCOMPARE(button.icons(), (QStringList{"mdi6.power-plug-off", "mdi6.power-plug"}));
        QVERIFY(button.isCheckable());
        QVERIFY(!button.isChecked());
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(button.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.power-plug-off"));
        button.resize(100, 100);
        QSignalSpy toggles(&button, &QAbstractButton::toggled);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // A click at the default position, the centre, checks the button and fires toggled and
        // clicked once each.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.power-plug"));
        QCOMPARE(toggles.count(), 1);
        QCOMPARE(clicks.count(), 1);
        // Set from code: toggled but not clicked, as the views expect.
        button.setChecked(false);
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.power-plug-off"));
        QCOMPARE(toggles.count(), 2);
        QCOMPARE(clicks.count(), 1);
        // A single glyph serves both states.
        QCOMPARE(RGIconToggleButton(QStringLiteral("mdi6.power")).icons(), (QStringList{"mdi6.power", "mdi6.power"}));
    }

    void controlButtons()
    {
        // With no text the button is icon-only; given text it switches to text under the icon.
        // Both keep a 50x50 minimum.
        const ControlButton plain;
        QCOMPARE(plain.minimumSize(), QSize(50, 50));
        QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(plain.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(plain.toolButtonStyle(), Qt::ToolButtonIconOnly);
        const ControlButton labelled(QIcon(), QStringLiteral("Save"));
        QCOMPARE(labelled.text(), QStringLiteral("Save"));
        QCOMPARE(labelled.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void checkableControlButtonTakesTheTintOfTheMoment()
    {
        usePalette(QStringLiteral("light"));
        CheckableControlButton button(QStringLiteral("mdi6.pause"), QStringLiteral("mdi6.play"));
        QVERIFY(button.isCheckable());
        QCOMPARE(button.falseIcon(), QStringLiteral("mdi6.pause"));
        QCOMPARE(button.trueIcon(), QStringLiteral("mdi6.play"));
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.pause"));
        // The tint is the palette's ButtonText at this moment.
        QCOMPARE(button.tint(), lightPalette().color(QPalette::ButtonText));
        QVERIFY(!button.icon().isNull());
        usePalette(QStringLiteral("dark"));
        button.resize(60, 60);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.play"));
        // After the palette switch and a click the tint follows the dark palette, so the tint is
        // read again on a state change rather than fixed at construction.
        QCOMPARE(button.tint(), darkPalette().color(QPalette::ButtonText));
        button.setChecked(false);
        QCOMPARE(button.glyph(), QStringLiteral("mdi6.pause"));
        usePalette(QStringLiteral("light"));
        // Given one glyph, the checked glyph is the same one.
        QCOMPARE(CheckableControlButton(QStringLiteral("mdi6.grid")).trueIcon(), QStringLiteral("mdi6.grid"));
    }

    void switchGeometry()
    {
        const ToggleSwitch plain;
        QCOMPARE(plain.sizeHint(), QSize(40, 20));
        // The offset is the handle's x position: 10 when off and 30 (40 - 10) when on, as the
        // later tests show.
        QCOMPARE(plain.offset(), 10);
        QVERIFY(plain.isCheckable());
        QVERIFY(!plain.isChecked());
        QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(plain.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(plain.cursor().shape(), Qt::PointingHandCursor);
        // A handle larger than the track adds a margin around the track.
        const ToggleSwitch bigHandle(nullptr, 8, 10);
        QCOMPARE(bigHandle.sizeHint(), QSize(36, 20));
        QCOMPARE(bigHandle.offset(), 10);
    }

    void switchCheckedBeforeLayout()
    {
        // The switch is checked before any layout gives it a size. Once laid out at 40x20, the
        // handle must still sit at the checked end, 30.
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* toggle = new ToggleSwitch;
        toggle->setChecked(true);
        layout->addWidget(toggle);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(toggle->size(), QSize(40, 20));
        QCOMPARE(toggle->offset(), 30);
        toggle->setChecked(false);
        QCOMPARE(toggle->offset(), 10);
    }

    void switchSlidesWhenTheUserTogglesIt()
    {
        ToggleSwitch toggle;
        toggle.resize(40, 20);
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        // The slide is a child QPropertyAnimation of the switch, so findChild reaches it.
        auto* slide = toggle.findChild<QPropertyAnimation*>();
        QVERIFY(slide);
        QSignalSpy toggles(&toggle, &QAbstractButton::toggled);

        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(toggles.count(), 1);
        QVERIFY(toggle.isChecked());
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        QCOMPARE(slide->duration(), 120);
        QCOMPARE(slide->propertyName(), QByteArray("offset"));
        QCOMPARE(slide->endValue().toInt(), 30);
        slide->pause();
        // Paused halfway through the 120 ms slide, the offset is halfway from 10 to 30, that is
        // 20.
        slide->setCurrentTime(60);
        QCOMPARE(toggle.offset(), 20);
        slide->resume();
        // Resumed, the slide must reach 30 and then stop.
        QTRY_COMPARE(toggle.offset(), 30);
        QCOMPARE(slide->state(), QAbstractAnimation::Stopped);

        // The keyboard toggles it too, sliding back.
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(slide->endValue().toInt(), 10);
        QTRY_COMPARE(toggle.offset(), 10);

        // Code that sets it mid-slide puts the handle in place at once.
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        // Setting from code mid-slide stops the animation and jumps the handle to the unchecked
        // place.
        toggle.setChecked(false);
        QCOMPARE(slide->state(), QAbstractAnimation::Stopped);
        QCOMPARE(toggle.offset(), 10);
        // As does a call through the base class.
        static_cast<QAbstractButton&>(toggle).setChecked(true);
        QCOMPARE(slide->state(), QAbstractAnimation::Stopped);
        QCOMPARE(toggle.offset(), 30);
    }

    void switchPressedAndReleasedOutside()
    {
        ToggleSwitch toggle;
        toggle.resize(40, 20);
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QSignalSpy toggles(&toggle, &QAbstractButton::toggled);
        // Pressing at (10, 10), inside, and releasing at (200, 10), outside the 40-wide switch, is
        // no click: no toggle, and the handle stays at 10.
        QTest::mousePress(&toggle, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&toggle, Qt::LeftButton, {}, QPoint(200, 10));
        QCOMPARE(toggles.count(), 0);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.offset(), 10);
    }

    void switchColours_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QColor>("track");
        QTest::addColumn<QColor>("handle");
        QTest::newRow("light on") << "light" << true << QColor("#39499C") << QColor("#F5F6FB");
        // Off: the track in the window colour 60 % of the way to the text, the knob in Base.
        QTest::newRow("light off") << "light" << false << QColor("#6B6C71") << QColor("#F5F6FB");
        QTest::newRow("dark on") << "dark" << true << QColor("#418FDE") << QColor("#151617");
        QTest::newRow("dark off") << "dark" << false << QColor("#9A9A9A") << QColor("#2A2B2D");
    }
    void switchColours()
    {
        QFETCH(QString, theme);
        QFETCH(bool, checked);
        QFETCH(QColor, track);
        QFETCH(QColor, handle);
        // The switch is built under the other palette and then the palette is swapped, so its
        // cached colours differ from the expected ones until updateTheme.
        const QString other = theme == QLatin1String("light") ? QStringLiteral("dark") : QStringLiteral("light");
        usePalette(other);
        ToggleSwitch toggle;
        toggle.resize(40, 20);
        toggle.setChecked(checked);
        usePalette(theme);
        // Colours stay those of the last updateTheme until it is called again.
        const int handleX = checked ? 30 : 10;
        const int trackX = checked ? 5 : 35;
        // Only one of the two samples needs to differ, since the two palettes may agree in one
        // place.
        QVERIFY(toggle.grab().toImage().pixelColor(handleX, 10).rgb() != handle.rgb() ||
                toggle.grab().toImage().pixelColor(trackX, 10).rgb() != track.rgb());
        toggle.updateTheme();
        const QImage image = toggle.grab().toImage();
        QCOMPARE(image.pixelColor(handleX, 10).name(), handle.name());
        QCOMPARE(image.pixelColor(trackX, 10).name(), track.name());

        // Disabled: the same place, track in Shadow at 0.8 of its opacity, handle in Mid.
        toggle.setEnabled(false);
        const QImage disabled = toggle.grab().toImage();
        const QPalette palette = toggle.palette();
        // Disabled colours come from the switch's own palette in the Disabled group; the track is
        // compared with the tolerance of near().
        const QColor shadow = palette.color(QPalette::Disabled, QPalette::Shadow);
        const QColor window = palette.color(QPalette::Disabled, QPalette::Window);
        QCOMPARE(toggle.offset(), handleX);
        QCOMPARE(disabled.pixelColor(handleX, 10).name(), palette.color(QPalette::Disabled, QPalette::Mid).name());
        QVERIFY2(near(disabled.pixelColor(trackX, 10), blended(shadow, window, 0.8)),
                 qPrintable(disabled.pixelColor(trackX, 10).name()));
        // Restores the light palette for the tests that follow.
        usePalette(QStringLiteral("light"));
    }

    void bigHandleSwitchColours()
    {
        usePalette(QStringLiteral("dark"));
        ToggleSwitch toggle(nullptr, 8, 10, QStringLiteral("I"), QStringLiteral("O"));
        toggle.resize(toggle.sizeHint());
        toggle.setChecked(true);
        // With the 36-wide size hint, the checked handle sits at 36 - 10 = 26, just as the default
        // switch puts it at 40 - 10 = 30.
        QCOMPARE(toggle.offset(), 26);
        const QImage on = toggle.grab().toImage();
        const QPalette dark = darkPalette();
        // The handle in Highlight; the track at half opacity over the window.
        QCOMPARE(on.pixelColor(20, 10).name(), dark.color(QPalette::Highlight).name());
        QVERIFY2(
            near(on.pixelColor(5, 12), blended(dark.color(QPalette::Highlight), dark.color(QPalette::Window), 0.5)),
            qPrintable(on.pixelColor(5, 12).name()));
        toggle.setChecked(false);
        const QImage off = toggle.grab().toImage();
        // When unchecked, the pixel at (4, 10) is painted in the palette's Text colour.
        QCOMPARE(off.pixelColor(4, 10).name(), dark.color(QPalette::Text).name());
        usePalette(QStringLiteral("light"));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in declaration order. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestButtons)
#include "test_buttons.moc"
