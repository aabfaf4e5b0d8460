#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Tinted icons drawn from the SVG glyphs compiled into the program.
//
// A glyph is named "set.name": "mdi6.power" (Material Design Icons 6), "mdi5.led-off"
// (the glyphs kept from version 5) or "ph-bold.arrows-clockwise" (Phosphor, bold weight).
// The glyphs on offer are the lines of resources/icons.txt ("set/name"); to use another,
// append a line there.
//
// Icons are rendered from the vector source at the size and device pixel ratio asked for,
// so they stay sharp at any size and on high-density screens. GUI thread only.
namespace icons {

// The colour icons are drawn in when the caller names none.
QColor defaultColour();

// An icon of one glyph in the given colour; a null icon (and a logged warning) for a glyph
// that is not compiled in.
QIcon icon(const QString& glyph, const QColor& colour = defaultColour());

// Several glyphs drawn over each other in one colour, the first one lowest.
QIcon stacked(const QStringList& glyphs, const QColor& colour);

// One glyph as a pixmap of `size` device-independent pixels at the given device pixel
// ratio; a null pixmap for a glyph that is not compiled in.
QPixmap pixmap(const QString& glyph, const QColor& colour, const QSize& size, qreal dpr = 1.0);

// The program's own icon (":/kelvra-icon", every size from 16 to 256 pixels). The file is
// decoded once: this is the application's window icon once main() has set it, and read
// from the resource only before that (tests that build a window alone).
QIcon programIcon();

// Whether the glyph is compiled in.
bool hasGlyph(const QString& glyph);

// The resource path of a glyph's SVG source (":/icons/mdi6/power.svg"), empty for a name
// that is not of the form "set.name".
QString glyphPath(const QString& glyph);

}  // namespace icons
