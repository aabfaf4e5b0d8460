// Palettes, stylesheets and their installation, checked on real widgets rendered offscreen.

#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/ThemeStyle.h"
#include "KelvraWidgets/Themes.h"
#include "util/Failures.h"

#include <QApplication>
#include <QFile>
#include <QLCDNumber>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// Stand-in for the channel panel of the front panel: the stylesheets select it by this name.
class SmuPanelView : public QWidget {
    Q_OBJECT
public:
    // WA_StyledBackground makes this plain QWidget subclass paint the background its style sheet
    // rules give it; without it, the panel would show no rule's colour and channelPanelBackgrounds
    // would read the wrong pixel.
    SmuPanelView() { setAttribute(Qt::WA_StyledBackground); }
};

namespace plain {
// Named like the real display but without a meta-object of its own: it reports "QLCDNumber".
class OutputLCD : public QLCDNumber {
public:
    // Seven digits. With no Q_OBJECT here, a type selector naming OutputLCD passes this widget by,
    // and classNameRule relies on that to show the rule needs the real class name.
    OutputLCD() : QLCDNumber(7) {}
};
}  // namespace plain

namespace {

QApplication& app()
{
    // QTEST_MAIN builds the QApplication before any slot runs, so qApp is set and this reference
    // stays valid for the whole run.
    return *qApp;
}

void applyTheme(const QString& theme)
{
    // Any other string installs the dark theme, so this helper never fails on a bad name; invalid
    // names are checked through installTheme in invalidThemeFails.
    if (theme == QLatin1String("light")) {
        applyLightTheme(app());
    } else {
        applyDarkTheme(app());
    }
}

// The style under the stylesheet layer, which hides it while a stylesheet is installed: the
// theme's own style, named after the Qt style it draws with (empty for any other style).
QString baseStyleName()
{
    const QString sheet = app().styleSheet();
    // Clearing the sheet first lets QApplication::style() return the theme's style instead of the
    // style sheet layer over it; the sheet is put back below, so later checks of styleSheet()
    // still see the theme's text.
    app().setStyleSheet(QString());
    const auto* themeStyle = qobject_cast<const ThemeStyle*>(QApplication::style());
    // qobject_cast gives null for a style that is not a ThemeStyle, and the name is then empty, so
    // a comparison with "fusion" fails.
    const QString name = themeStyle != nullptr ? themeStyle->baseStyle()->name().toLower() : QString();
    app().setStyleSheet(sheet);
    return name;
}

QString sourceText(const QString& name)
{
    // QUILLON_SOURCE_DIR is a string literal joined to "/resources/" at compile time, so the
    // expected sheet is read from the source tree; a file that cannot be opened gives an empty
    // string.
    QFile file(QStringLiteral(QUILLON_SOURCE_DIR "/resources/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The colour in the middle of a widget's rendering.
QColor centreColour(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    // grab() renders the widget offscreen without showing it; a 200x120 widget is sampled at pixel
    // (100, 60).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Every colour role a palette sets (NoRole names none).
QList<QPalette::ColorRole> colourRoles()
{
    QList<QPalette::ColorRole> roles;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (role != QPalette::NoRole) {
            roles << static_cast<QPalette::ColorRole>(role);
        }
    }
    return roles;
}

}  // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { addOpenSans(); }

    void installsPaletteStyleAndStylesheet_data();
    void installsPaletteStyleAndStylesheet();
    void installingTwiceChangesNothing();
    void switchingReplacesTheWholeTheme();
    void installedThemeIsKnownUntilThePaletteChanges();
    void invalidThemeFails_data();
    void invalidThemeFails();
    void unreadableStylesheetInstallsEmptyOne_data();
    void unreadableStylesheetInstallsEmptyOne();
    void disabledLineEditText_data();
    void disabledLineEditText();
    void currentTabUnderline_data();
    void currentTabUnderline();
    void classNameRule();
    void channelPanelBackgrounds_data();
    void channelPanelBackgrounds();
    void splashProgressBarWidth();
};

void TestThemes::installsPaletteStyleAndStylesheet_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestThemes::installsPaletteStyleAndStylesheet()
{
    QFETCH(QString, theme);
    // Starting from the Windows style means the fusion check below can only pass if installing the
    // theme replaced the style.
    QApplication::setStyle(QStringLiteral("Windows"));
    applyTheme(theme);

    const QPalette installed = QApplication::palette();
    // The expected palette is built on its own by the theme's palette function, and every colour
    // group and role of the installed one must match it.
    const QPalette built = theme == QLatin1String("light") ? lightPalette() : darkPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : colourRoles()) {
            QCOMPARE(installed.color(group, role), built.color(group, role));
        }
    }
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));
    const QString expected = sourceText(theme + QStringLiteral(".qss"));
    QVERIFY(!expected.isEmpty());
    // The installed sheet must equal the resource file text exactly, so any change made to the
    // text on installing would fail here.
    QCOMPARE(app().styleSheet(), expected);
}

void TestThemes::installingTwiceChangesNothing()
{
    applyDarkTheme(app());
    const QPalette first = QApplication::palette();
    const QString sheet = app().styleSheet();
    applyDarkTheme(app());
    QVERIFY(QApplication::palette() == first);
    QCOMPARE(app().styleSheet(), sheet);
}

void TestThemes::switchingReplacesTheWholeTheme()
{
    // The dark-only tab widget background must not outlive the dark theme.
    QTabWidget tabs;
    // Auto-fill makes the tab widget paint its background, so the centre pixel shows the
    // background the current theme gives it.
    tabs.setAutoFillBackground(true);
    tabs.resize(200, 120);
    applyDarkTheme(app());
    QCOMPARE(centreColour(tabs).name(), QStringLiteral("#3f4144"));
    applyLightTheme(app());
    QCOMPARE(centreColour(tabs).name(), QStringLiteral("#ebeef7"));
    // The dark background colour must be absent from the light sheet's text, checked in this
    // uppercase spelling.
    QVERIFY(!app().styleSheet().contains(QStringLiteral("#3F4144")));
}

void TestThemes::installedThemeIsKnownUntilThePaletteChanges()
{
    applyDarkTheme(app());
    QCOMPARE(installedTheme(app()), QStringLiteral("dark"));
    applyLightTheme(app());
    QCOMPARE(installedTheme(app()), QStringLiteral("light"));
    // A palette set since is no longer the theme's: installing the theme again is needed.
    QPalette changed = QApplication::palette();
    changed.setColor(QPalette::Window, Qt::magenta);
    QApplication::setPalette(changed);
    // An empty name means the palette matches neither theme, even though the style sheet is
    // unchanged.
    QCOMPARE(installedTheme(app()), QString());
    applyLightTheme(app());
    QCOMPARE(installedTheme(app()), QStringLiteral("light"));
}

void TestThemes::invalidThemeFails_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("other name") << QStringLiteral("blue");
    QTest::newRow("empty") << QString();
    QTest::newRow("capitalised") << QStringLiteral("Light");
    QTest::newRow("trailing blank") << QStringLiteral("dark ");
}

void TestThemes::invalidThemeFails()
{
    QFETCH(QString, theme);
    // Light is installed first, so the unchanged sheet after the throw shows the failed call left
    // the previous theme in place.
    applyLightTheme(app());
    const QString sheet = app().styleSheet();
    try {
        installTheme(app(), theme);
        QFAIL("an invalid theme was installed");
    } catch (const util::BadArgument& failure) {
        // The rows show names are matched case-sensitively and untrimmed: "Light" and "dark " both
        // fail, and the message carries the name as given.
        QCOMPARE(failure.message(), QStringLiteral("Invalid theme: ") + theme);
    }
    QCOMPARE(app().styleSheet(), sheet);
}

void TestThemes::unreadableStylesheetInstallsEmptyOne_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a folder in its place") << QStringLiteral("folder");
    QTest::newRow("readable") << QStringLiteral("none");
}

void TestThemes::unreadableStylesheetInstallsEmptyOne()
{
    QFETCH(QString, obstacle);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // installTheme's third argument is the folder searched, and the "none" row shows it reads a
    // file of this name from there.
    const QString path = root.filePath(QStringLiteral("dark-stylesheet"));
    const QString own = QStringLiteral("QLineEdit { max-width: 123px; }");
    if (obstacle == QLatin1String("folder")) {
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("dark-stylesheet")));
    } else if (obstacle == QLatin1String("none")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(own.toUtf8());
    }

    applyLightTheme(app());
    QVERIFY(!app().styleSheet().isEmpty());
    if (obstacle != QLatin1String("none")) {
        // For the unreadable cases the warning is declared as expected, so QTest does not report
        // it as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot read stylesheet")));
    }
    installTheme(app(), QStringLiteral("dark"), root.path());
    // Even when the sheet cannot be read, the sheet becomes empty rather than keeping light's, and
    // the fusion style is still installed.
    QCOMPARE(app().styleSheet(), obstacle == QLatin1String("none") ? own : QString());
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));
}

void TestThemes::disabledLineEditText_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("enabledText");
    QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("#151617");
    QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("#ddddde");
}

void TestThemes::disabledLineEditText()
{
    QFETCH(QString, theme);
    QFETCH(QString, enabledText);
    applyTheme(theme);
    QLineEdit edit(QStringLiteral("0.5"));
    edit.setEnabled(false);
    edit.ensurePolished();
    // The disabled text colour is the same in both themes; only the enabled colour differs, as the
    // data rows give.
    QCOMPARE(edit.palette().color(QPalette::Disabled, QPalette::Text).name(), QStringLiteral("#76787b"));
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text).name(), enabledText);
}

void TestThemes::currentTabUnderline_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("underline");
    QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("#39499c");
    QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("#418fde");
}

void TestThemes::currentTabUnderline()
{
    QFETCH(QString, theme);
    QFETCH(QString, underline);
    applyTheme(theme);
    QTabBar bar;
    bar.addTab(QStringLiteral("Front Panel"));
    bar.addTab(QStringLiteral("Data Plot"));
    bar.setCurrentIndex(0);
    bar.ensurePolished();
    // Sizing the bar to its hint gives tabRect real geometry before the grab.
    bar.resize(bar.sizeHint());
    const QImage image = bar.grab().toImage();
    const QRect current = bar.tabRect(0);
    const QRect other = bar.tabRect(1);
    const int x = current.center().x();
    // Two pixel rows of underline, the row above them is not.
    QCOMPARE(image.pixelColor(x, current.bottom()).name(), underline);
    QCOMPARE(image.pixelColor(x, current.bottom() - 1).name(), underline);
    QVERIFY(image.pixelColor(x, current.bottom() - 2).name() != underline);
    // The second tab's bottom row must lack the colour, so the underline marks only the current
    // tab.
    QVERIFY(image.pixelColor(other.center().x(), other.bottom()).name() != underline);
}

void TestThemes::classNameRule()
{
    applyLightTheme(app());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* styled = new OutputLCD;
    auto* unstyled = new plain::OutputLCD;
    layout->addWidget(styled);
    layout->addWidget(unstyled);
    // Polishing applies the sheet without showing the window, so the size limits below are already
    // set.
    window.ensurePolished();
    styled->ensurePolished();
    unstyled->ensurePolished();

    QCOMPARE(styled->metaObject()->className(), "OutputLCD");
    // The sheet gives the OutputLCD widths from 200 to 350 px; the plain one keeps Qt's defaults
    // of 0 and QWIDGETSIZE_MAX.
    QCOMPARE(styled->minimumWidth(), 200);
    QCOMPARE(styled->maximumWidth(), 350);
    QCOMPARE(unstyled->metaObject()->className(), "QLCDNumber");
    QCOMPARE(unstyled->minimumWidth(), 0);
    QCOMPARE(unstyled->maximumWidth(), QWIDGETSIZE_MAX);

    window.resize(600, 300);
    // The window is shown and exposed so the layout gives the styled display its real size before
    // its centre is sampled.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(centreColour(*styled).name(), QStringLiteral("#ebeef7"));
}

void TestThemes::channelPanelBackgrounds_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("background");
    QTest::newRow("dark") << QStringLiteral("dark") << true << QStringLiteral("#151617");
    QTest::newRow("dark disabled") << QStringLiteral("dark") << false << QStringLiteral("#2a2b2d");
    QTest::newRow("light") << QStringLiteral("light") << true << QStringLiteral("#ebeef7");
    QTest::newRow("light disabled") << QStringLiteral("light") << false << QStringLiteral("#ddddde");
}

void TestThemes::channelPanelBackgrounds()
{
    QFETCH(QString, theme);
    QFETCH(bool, enabled);
    QFETCH(QString, background);
    SmuPanelView panel;
    panel.resize(120, 80);
    // The panel is first painted under the dark theme, so a background left over from it after
    // switching to the row's theme would show in the sample.
    applyDarkTheme(app());
    (void)panel.grab();
    applyTheme(theme);
    // Enabling or disabling after the switch selects the rule for that state, giving four expected
    // colours.
    panel.setEnabled(enabled);
    QCOMPARE(centreColour(panel).name(), background);
}

void TestThemes::splashProgressBarWidth()
{
    applyDarkTheme(app());
    QSplashScreen splash;
    QProgressBar bar(&splash);
    bar.ensurePolished();
    // Inside a QSplashScreen the bar is fixed at 600 px; the parentless bar below shows that width
    // applies only there.
    QCOMPARE(bar.minimumWidth(), 600);
    QCOMPARE(bar.maximumWidth(), 600);
    QProgressBar elsewhere;
    elsewhere.ensurePolished();
    QVERIFY(elsewhere.minimumWidth() != 600);
}

QTEST_MAIN(TestThemes)
#include "test_themes.moc"
