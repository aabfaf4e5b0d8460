// Build-time tool: renders the logo SVG sources into the bitmaps the program ships.
//
//   quillon_render_resources png <source.svg> <out.png> <width> <height> [font.ttf ...]
//   quillon_render_resources ico <source.svg> <out.ico> <size> [<size> ...]
//
// The icon file holds one 32-bit PNG image per size, which every current reader accepts.

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    // The returned 1 becomes the process exit status in main(), so a failed step fails the build.
    std::fprintf(stderr, "quillon_render_resources: %s\n", qPrintable(message));
    return 1;
}

bool render(const QString& source, const QSize& size, QImage& image, QString& error)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        error = QStringLiteral("cannot read SVG %1").arg(source);
        return false;
    }
    // Premultiplied ARGB is the format QPainter draws into fastest; the fill is needed because a
    // new QImage holds uninitialised pixels.
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The SVG is stretched to the whole target rectangle, so a source whose aspect ratio differs
    // from the requested size is distorted.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return true;
}

bool pngBytes(const QImage& image, QByteArray& bytes)
{
    // The buffer writes into `bytes`; save() reports encoding failure through its return value.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converted back to straight (non-premultiplied) alpha before encoding.
    return image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
}

bool writeAll(const QString& path, const QByteArray& bytes, QString& error)
{
    // QSaveFile writes to a temporary file and only replaces `path` on commit(), so a failed write
    // leaves any earlier output intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void putLE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    // The ICO header and directory fields are little-endian whatever the build host's byte order.
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

int makePng(const QStringList& args)
{
    if (args.size() < 4) {
        return fail(QStringLiteral("png needs <source.svg> <out.png> <width> <height>"));
    }
    // Arguments from index 4 onward are font files; they are registered before rendering so text
    // in the SVG can use them, and one unreadable font stops the tool.
    for (const QString& font : args.mid(4)) {
        if (QFontDatabase::addApplicationFont(font) < 0) {
            return fail(QStringLiteral("cannot load font %1").arg(font));
        }
    }
    bool widthOk = false;
    bool heightOk = false;
    const QSize size(args.at(2).toInt(&widthOk), args.at(3).toInt(&heightOk));
    // isEmpty() also rejects a zero or negative width or height that parsed as a number.
    if (!widthOk || !heightOk || size.isEmpty()) {
        return fail(QStringLiteral("bad size %1 x %2").arg(args.at(2), args.at(3)));
    }
    QImage image;
    QByteArray bytes;
    QString error;
    if (!render(args.at(0), size, image, error)) {
        return fail(error);
    }
    if (!pngBytes(image, bytes)) {
        return fail(QStringLiteral("cannot encode PNG"));
    }
    return writeAll(args.at(1), bytes, error) ? 0 : fail(error);
}

int makeIco(const QStringList& args)
{
    if (args.size() < 3) {
        return fail(QStringLiteral("ico needs <source.svg> <out.ico> <size> ..."));
    }
    QList<QByteArray> images;
    QList<int> sizes;
    for (const QString& text : args.mid(2)) {
        bool ok = false;
        const int side = text.toInt(&ok);
        // The directory entry stores each side in one byte, with 0 meaning 256, so larger sizes
        // cannot be written.
        if (!ok || side < 1 || side > 256) {
            return fail(QStringLiteral("bad icon size %1").arg(text));
        }
        QImage image;
        QByteArray bytes;
        QString error;
        // Every size is rendered from the SVG on its own rather than scaled down from a larger
        // bitmap.
        if (!render(args.at(0), QSize(side, side), image, error)) {
            return fail(error);
        }
        if (!pngBytes(image, bytes)) {
            return fail(QStringLiteral("cannot encode PNG"));
        }
        sizes << side;
        images << bytes;
    }

    // ICONDIR, then one ICONDIRENTRY per image, then the images themselves.
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    QByteArray out;
    // ICONDIR: a reserved 0, type 1 for an icon, then the image count.
    putLE16(out, 0);
    putLE16(out, 1);
    putLE16(out, static_cast<quint16>(images.size()));
    // The first image starts after the header and every entry; with three sizes it lands at 6 + 3
    // × 16 = 54, and each later image follows the previous one's byte count.
    quint32 offset = headerSize + entrySize * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // 256 is stored as 0; every other side from 1 to 255 fits in the byte as it is.
        const char side = static_cast<char>(sizes.at(i) == 256 ? 0 : sizes.at(i));
        out.append(side);  // width, 0 meaning 256
        out.append(side);  // height
        out.append('\0');  // palette colours
        out.append('\0');  // reserved
        putLE16(out, 1);   // colour planes
        putLE16(out, 32);  // bits per pixel
        // The entry records the PNG's byte length and offset; the images are then appended in the
        // same order as the entries, which keeps the offsets right.
        putLE32(out, static_cast<quint32>(images.at(i).size()));
        putLE32(out, offset);
        offset += static_cast<quint32>(images.at(i).size());
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    QString error;
    return writeAll(args.at(1), out, error) ? 0 : fail(error);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Runs headless during the build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this constructor, which picks the platform
    // plugin.
    QGuiApplication app(argc, argv);
    // The program name is dropped, and the first word left picks the mode; makePng() and makeIco()
    // see only the words after it.
    QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty()) {
        return fail(QStringLiteral("usage: png|ico ..."));
    }
    const QString mode = args.takeFirst();
    if (mode == QLatin1String("png")) {
        return makePng(args);
    }
    if (mode == QLatin1String("ico")) {
        return makeIco(args);
    }
    return fail(QStringLiteral("unknown mode %1").arg(mode));
}
