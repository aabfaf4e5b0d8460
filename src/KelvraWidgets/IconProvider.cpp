/*
 * Maps "set.name" glyph names to resource SVG paths and checks those paths exist. It wraps the
 * paths in a GlyphIconEngine for icons, or renders them directly for pixmaps. A missing glyph
 * gives a null result and a logged warning.
 */
#include "KelvraWidgets/IconProvider.h"

#include "KelvraWidgets/GlyphIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIconProvider, "KelvraWidgets.IconProvider")

namespace icons {

namespace {

// The glyph paths of `glyphs`, or an empty list (after a warning) if any is missing.
QStringList existingPaths(const QStringList& glyphs)
{
    QStringList paths;
    for (const QString& glyph : glyphs) {
        if (!hasGlyph(glyph)) {
            qCWarning(lcIconProvider).noquote() << "No glyph named" << glyph << "is compiled in";
            // One missing glyph empties the whole list, so a stacked icon is null rather than
            // partial.
            return {};
        }
        paths << glyphPath(glyph);
    }
    return paths;
}

}  // namespace

QColor defaultColour()
{
    return QColor(0x50, 0x50, 0x50);
}

QString glyphPath(const QString& glyph)
{
    const qsizetype dot = glyph.indexOf(QLatin1Char('.'));
    // Catches no dot (-1), a leading dot and a trailing dot. The first dot splits, so "a.b.c" maps
    // to ":/icons/a/b.c.svg".
    if (dot <= 0 || dot == glyph.size() - 1) {
        return {};
    }
    return QStringLiteral(":/icons/%1/%2.svg").arg(glyph.left(dot), glyph.mid(dot + 1));
}

bool hasGlyph(const QString& glyph)
{
    const QString path = glyphPath(glyph);
    return !path.isEmpty() && QFile::exists(path);
}

QIcon programIcon()
{
    const QIcon shared = QGuiApplication::windowIcon();
    // The resource file is used only while no window icon has been set.
    return shared.isNull() ? QIcon(QStringLiteral(":/kelvra-icon")) : shared;
}

QIcon icon(const QString& glyph, const QColor& colour)
{
    return stacked(QStringList{glyph}, colour);
}

QIcon stacked(const QStringList& glyphs, const QColor& colour)
{
    const QStringList paths = existingPaths(glyphs);
    if (paths.isEmpty()) {
        return {};
    }
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(paths, colour));
}

QPixmap pixmap(const QString& glyph, const QColor& colour, const QSize& size, qreal dpr)
{
    const QStringList paths = existingPaths(QStringList{glyph});
    if (paths.isEmpty()) {
        return {};
    }
    return GlyphIconEngine::render(paths, colour, size, dpr);
}

}  // namespace icons
