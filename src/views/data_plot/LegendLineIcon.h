#pragma once

#include <QColor>

class QLabel;

// The line sample of a legend panel: a chart-line glyph in the channel's line colour.
namespace LegendLineIcon {

inline constexpr int SIZE = 50;

// Draws the glyph into the label at the label's device pixel ratio.
void draw(QLabel* label, const QColor& colour);

}  // namespace LegendLineIcon
