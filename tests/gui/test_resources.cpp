// The compiled-in resources: program icon, logos, fonts, stylesheets, icon glyphs.

#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/Themes.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QtTest>

namespace {

// Draws the whole SVG scaled to fill the given size; the image starts fully transparent, so any
// pixel the drawing leaves untouched keeps alpha 0.
QImage renderSvg(const QString& path, const QSize& size)
{
    QSvgRenderer renderer(path);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void openSansRegisters();  // first: it relies on being the first fonts added
    void programIcon();
    void bitmaps_data();
    void bitmaps();
    void svgLogos();
    void stylesheetsCompressed_data();
    void stylesheetsCompressed();
    void onlyListedGlyphsCompiledIn();
};

void TestResources::openSansRegisters()
{
    addOpenSans();
    // Application font ids count up from 0 in the order fonts are added, so ids 0 and 1 are the
    // two files addOpenSans must have added, and each must report Open Sans alone; the italic
    // lookup must then find an italic face without leaving that family.
    QCOMPARE(QFontDatabase::applicationFontFamilies(0), QStringList{QStringLiteral("Open Sans")});
    QCOMPARE(QFontDatabase::applicationFontFamilies(1), QStringList{QStringLiteral("Open Sans")});
    QFont font(QStringLiteral("Open Sans"));
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Open Sans"));
    font.setItalic(true);
    QVERIFY(QFontInfo(font).italic());
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Open Sans"));
}

void TestResources::programIcon()
{
    QImageReader reader(QStringLiteral(":/kelvra-icon"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 7);
    QList<int> sides;
    // A do-while, since the reader already starts at the first image; jumpToNextImage returns
    // false after the last one. Each image must decode without error and be square.
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sides << image.width();
    } while (reader.jumpToNextImage());
    // The test does not fix the order of images in the file, so the sides are sorted before the
    // comparison.
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, (QList<int>{16, 24, 32, 48, 64, 128, 256}));

    const QIcon icon(QStringLiteral(":/kelvra-icon"));
    QCOMPARE(icon.availableSizes().size(), 7);
    QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
}

void TestResources::bitmaps_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("logo") << QStringLiteral(":/kelvra-logo") << QSize(834, 447) << false;
    // The splash image is opaque so that it reads the same on every desktop.
    QTest::newRow("logo with tagline") << QStringLiteral(":/kelvra-logo-tagline") << QSize(630, 387) << true;
}

void TestResources::bitmaps()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, opaque);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // The top-left corner tells the two rows apart: alpha 255 for the opaque splash image, 0 for
    // the logo whose corner is transparent.
    QCOMPARE(image.pixelColor(0, 0).alpha(), opaque ? 255 : 0);
}

void TestResources::svgLogos()
{
    // 417 by 224 is half the default size of 834 by 447, rounded down, checked at the end.
    const QImage blue = renderSvg(QStringLiteral(":/kelvra-logo-blue-svg"), QSize(417, 224));
    const QImage white = renderSvg(QStringLiteral(":/kelvra-logo-white-svg"), QSize(417, 224));
    int bluePixels = 0;
    int whitePixels = 0;
    for (int y = 0; y < blue.height(); ++y) {
        for (int x = 0; x < blue.width(); ++x) {
            // Only exact matches with this blue are counted; antialiased edges differ, so the test
            // asks for more than 1000 rather than a fixed count.
            bluePixels += blue.pixelColor(x, y) == QColor(0x39, 0x49, 0x9c) ? 1 : 0;
            const QColor pixel = white.pixelColor(x, y);
            // Edge pixels are partly transparent, so only fully opaque ones must be pure white; an
            // opaque pixel of any other colour fails at once.
            if (pixel.alpha() == 255) {
                QCOMPARE(pixel, QColor(Qt::white));
                ++whitePixels;
            }
        }
    }
    QVERIFY(bluePixels > 1000);
    QVERIFY(whitePixels > 1000);
    QCOMPARE(QSvgRenderer(QStringLiteral(":/kelvra-logo-blue-svg")).defaultSize(), QSize(834, 447));
}

void TestResources::stylesheetsCompressed_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestResources::stylesheetsCompressed()
{
    QFETCH(QString, theme);
    const QResource resource(QStringLiteral(":/") + theme + QStringLiteral("-stylesheet"));
    QVERIFY(resource.isValid());
    QVERIFY(resource.compressionAlgorithm() != QResource::NoCompression);
    QFile source(QStringLiteral(QUILLON_SOURCE_DIR "/resources/") + theme + QStringLiteral(".qss"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The decompressed resource must equal the .qss file in the source tree byte for byte, so a
    // stylesheet changed without its resource fails here.
    QCOMPARE(resource.uncompressedData(), source.readAll());
}

void TestResources::onlyListedGlyphsCompiledIn()
{
    QFile list(QStringLiteral(QUILLON_SOURCE_DIR "/resources/icons.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList listed;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        // Blank lines and lines starting with # are skipped; every other line names a glyph under
        // :/icons without its .svg suffix.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            listed << QStringLiteral(":/icons/") + line + QStringLiteral(".svg");
        }
    }
    QStringList compiled;
    QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        compiled << it.next();
    }
    // Both lists are sorted and repeated list entries dropped, so the comparison fails only on a
    // glyph listed but not compiled in, or compiled in but not listed.
    listed.sort();
    listed.removeDuplicates();
    compiled.sort();
    QCOMPARE(compiled, listed);
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"
