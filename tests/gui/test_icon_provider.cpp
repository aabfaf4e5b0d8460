// Tinted SVG icons: every listed glyph, exact tint, sizes and device pixel ratios, disabled
// and stacked drawing, unknown names.

#include "KelvraWidgets/IconProvider.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Reads the glyph list from the source tree's icons.txt. It skips blank lines and '#' comments and
// turns set/name into set.name, the form the icons functions take. The list is empty if the file
// cannot be opened.
QStringList listedGlyphs()
{
    QStringList glyphs;
    QFile list(QStringLiteral(QUILLON_SOURCE_DIR "/resources/icons.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return glyphs;
    }
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            glyphs << QString(line).replace(QLatin1Char('/'), QLatin1Char('.'));
        }
    }
    return glyphs;
}

// Pixel counts by alpha: fully opaque pixels, partly covered edge pixels and fully clear ones.
struct Coverage {
    int opaque = 0;
    int partial = 0;
    int clear = 0;
};

Coverage coverage(const QImage& image)
{
    Coverage counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            (alpha == 255 ? counts.opaque : alpha == 0 ? counts.clear : counts.partial)++;
        }
    }
    return counts;
}

// Whether every fully covered pixel has exactly the colour's RGB.
bool tintedIn(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && pixel.rgb() != colour.rgb()) {
                return false;
            }
        }
    }
    return true;
}

// The strongest alpha in the image, 0 for a fully clear or empty one.
int maxAlpha(const QImage& image)
{
    int highest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            highest = qMax(highest, image.pixelColor(x, y).alpha());
        }
    }
    return highest;
}

}  // namespace

class TestIconProvider : public QObject {
    Q_OBJECT

private slots:
    void everyListedGlyphRenders_data();
    void everyListedGlyphRenders();
    void tintIsExact_data();
    void tintIsExact();
    void sizeAndPixelRatio_data();
    void sizeAndPixelRatio();
    void iconServesHighDensityRequests();
    void staysCrispWhenLarge();
    void disabledIsDimmed();
    void stackedCoversEveryGlyph();
    void unknownGlyphs_data();
    void unknownGlyphs();
};

void TestIconProvider::everyListedGlyphRenders_data()
{
    QTest::addColumn<QString>("glyph");
    const QStringList glyphs = listedGlyphs();
    // These known names make an unreadable or empty list fail here, instead of producing no rows,
    // which would pass trivially.
    QVERIFY(glyphs.contains(QStringLiteral("mdi5.led-off")));
    QVERIFY(glyphs.contains(QStringLiteral("mdi5.camera-iris")));
    QVERIFY(glyphs.contains(QStringLiteral("ph-bold.arrows-clockwise")));
    for (const QString& glyph : glyphs) {
        QTest::newRow(qPrintable(glyph)) << glyph;
    }
}

void TestIconProvider::everyListedGlyphRenders()
{
    QFETCH(QString, glyph);
    QVERIFY(icons::hasGlyph(glyph));
    const QIcon icon = icons::icon(glyph);
    QVERIFY(!icon.isNull());
    // At 48 by 48, more than 20 opaque and more than 20 clear pixels mean the glyph drew something
    // and did not fill its box.
    const Coverage counts = coverage(icon.pixmap(QSize(48, 48)).toImage());
    QVERIFY2(counts.opaque > 20, "the glyph draws nothing");
    QVERIFY2(counts.clear > 20, "the glyph fills the whole box");
}

void TestIconProvider::tintIsExact_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("mdi6 red") << QStringLiteral("mdi6.power") << QColor(Qt::red);
    QTest::newRow("mdi6 same glyph, other colour") << QStringLiteral("mdi6.power") << QColor(0x39, 0x49, 0x9c);
    QTest::newRow("mdi5 light text") << QStringLiteral("mdi5.led-off") << QColor(0xdd, 0xdd, 0xde);
    // Phosphor's sources are drawn in "currentColor".
    QTest::newRow("phosphor") << QStringLiteral("ph-bold.arrows-clockwise") << QColor(0x15, 0x16, 0x17);
    QTest::newRow("phosphor white") << QStringLiteral("ph-bold.arrows-clockwise") << QColor(Qt::white);
}

void TestIconProvider::tintIsExact()
{
    QFETCH(QString, glyph);
    QFETCH(QColor, colour);
    const QImage fromPixmap = icons::pixmap(glyph, colour, QSize(32, 32)).toImage();
    const QImage fromIcon = icons::icon(glyph, colour).pixmap(QSize(32, 32)).toImage();
    // Only fully opaque pixels are compared, since edge pixels blend the tint with transparency;
    // both the direct pixmap and the icon's pixmap must give the exact colour.
    QVERIFY(coverage(fromPixmap).opaque > 20);
    QVERIFY(tintedIn(fromPixmap, colour));
    QVERIFY(tintedIn(fromIcon, colour));
}

void TestIconProvider::sizeAndPixelRatio_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("16 at 1") << QSize(16, 16) << 1.0 << QSize(16, 16);
    QTest::newRow("24 at 2") << QSize(24, 24) << 2.0 << QSize(48, 48);
    QTest::newRow("32 at 1.5") << QSize(32, 32) << 1.5 << QSize(48, 48);
    QTest::newRow("wide 60x20 at 3") << QSize(60, 20) << 3.0 << QSize(180, 60);
}

void TestIconProvider::sizeAndPixelRatio()
{
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    QFETCH(QSize, pixels);
    // Pixel size is the box times the ratio, and the ratio is kept on the pixmap, so 60 by 20 at 3
    // is 180 by 60 pixels yet still 60 by 20 device-independent.
    const QPixmap drawn = icons::pixmap(QStringLiteral("mdi6.fan"), Qt::black, size, dpr);
    QCOMPARE(drawn.size(), pixels);
    QCOMPARE(drawn.devicePixelRatio(), dpr);
    QCOMPARE(drawn.deviceIndependentSize().toSize(), size);
    // Kept square and centred in a box of another shape.
    const QImage image = drawn.toImage();
    // The bounding box of every pixel with any coverage.
    const QRect painted = [&image] {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > 0) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    }();
    // In the wide row the drawn area must stay square and centred horizontally, each within 2
    // pixels.
    QVERIFY(qAbs(painted.width() - painted.height()) <= 2);
    QVERIFY(qAbs(painted.center().x() - image.width() / 2) <= 2);
}

void TestIconProvider::iconServesHighDensityRequests()
{
    const QIcon icon = icons::icon(QStringLiteral("mdi6.content-save"), Qt::black);
    const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(doubled.size(), QSize(32, 32));
    QCOMPARE(doubled.devicePixelRatio(), 2.0);

    // Painting through a high-density device draws from a rendering at device resolution.
    QImage target(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    // 64 by 64 pixels at ratio 2 make a 32 by 32 logical target, the rect painted below. The
    // result must match a 32 by 32 pixmap drawn at ratio 2 pixel for pixel, which rules out a 1x
    // rendering being scaled up.
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        icon.paint(&painter, QRect(0, 0, 32, 32));
    }
    QImage direct = icons::pixmap(QStringLiteral("mdi6.content-save"), Qt::black, QSize(32, 32), 2.0).toImage();
    direct.setDevicePixelRatio(2.0);
    // Both images are converted to one format, so the comparison is of pixels and not of formats.
    QCOMPARE(target.convertToFormat(QImage::Format_ARGB32), direct.convertToFormat(QImage::Format_ARGB32));
}

void TestIconProvider::staysCrispWhenLarge()
{
    // Drawn from the vector source, a large icon has about as many soft edge pixels as its
    // outline is long; a small bitmap blown up would blur far more of them.
    const QIcon icon = icons::icon(QStringLiteral("mdi6.power"), Qt::black);
    const Coverage large = coverage(icon.pixmap(QSize(256, 256)).toImage());
    // Scaling the 16 by 16 pixmap up sixteen times smooths its edges, so the direct 256 rendering
    // must have under a quarter as many partly covered pixels.
    const Coverage blownUp = coverage(
        icon.pixmap(QSize(16, 16)).scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage());
    QVERIFY2(large.partial * 4 < blownUp.partial,
             qPrintable(QStringLiteral("%1 soft pixels against %2").arg(large.partial).arg(blownUp.partial)));
}

void TestIconProvider::disabledIsDimmed()
{
    const QColor colour(0x15, 0x16, 0x17);
    const QIcon icon = icons::icon(QStringLiteral("mdi6.play"), colour);
    const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    // Normal drawing reaches full opacity; disabled drawing stays visible but below alpha 160.
    QCOMPARE(maxAlpha(normal), 255);
    QVERIFY(maxAlpha(disabled) > 0);
    QVERIFY(maxAlpha(disabled) < 160);
    // Same colour, only weaker (within the rounding of premultiplied pixels).
    const QColor strongest = disabled.pixelColor(16, 16);
    QVERIFY(strongest.alpha() > 0);
    QVERIFY(qAbs(strongest.red() - colour.red()) <= 4);
    QVERIFY(qAbs(strongest.green() - colour.green()) <= 4);
    QVERIFY(qAbs(strongest.blue() - colour.blue()) <= 4);
}

void TestIconProvider::stackedCoversEveryGlyph()
{
    const QStringList glyphs{QStringLiteral("mdi5.camera-iris"), QStringLiteral("mdi6.circle-outline")};
    const QColor colour(Qt::darkGreen);
    // The stacked icon draws both glyphs in one tint. Each pixel must be at least as opaque as in
    // either glyph alone, and some pixel stronger than in one of them, which shows the other glyph
    // added coverage.
    const QImage both = icons::stacked(glyphs, colour).pixmap(QSize(64, 64)).toImage();
    QVERIFY(tintedIn(both, colour));
    int onlyInOne = 0;
    for (const QString& glyph : glyphs) {
        const QImage single = icons::pixmap(glyph, colour, QSize(64, 64)).toImage();
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                QVERIFY(both.pixelColor(x, y).alpha() >= single.pixelColor(x, y).alpha());
                onlyInOne += both.pixelColor(x, y).alpha() > single.pixelColor(x, y).alpha() ? 1 : 0;
            }
        }
    }
    QVERIFY(onlyInOne > 0);
}

void TestIconProvider::unknownGlyphs_data()
{
    QTest::addColumn<QString>("glyph");
    // Names rejected by hasGlyph: an unknown name in a known set, an unknown set, no set prefix, a
    // set with an empty name, and an empty string.
    QTest::newRow("not compiled in") << QStringLiteral("mdi6.no-such-glyph");
    QTest::newRow("unknown set") << QStringLiteral("fa5.power");
    QTest::newRow("no set") << QStringLiteral("power");
    QTest::newRow("no name") << QStringLiteral("mdi6.");
    QTest::newRow("empty") << QString();
}

void TestIconProvider::unknownGlyphs()
{
    QFETCH(QString, glyph);
    QVERIFY(!icons::hasGlyph(glyph));
    const QRegularExpression warning(QStringLiteral("No glyph named"));
    // ignoreMessage fails the test if the expected message never comes, so each of the three calls
    // must log a "No glyph named" warning. A stack with one unknown glyph gives a null icon even
    // with a known glyph beside it.
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(icons::icon(glyph).isNull());
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(icons::pixmap(glyph, Qt::black, QSize(16, 16)).isNull());
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(icons::stacked({QStringLiteral("mdi6.power"), glyph}, Qt::black).isNull());
}

QTEST_MAIN(TestIconProvider)
#include "test_icon_provider.moc"
