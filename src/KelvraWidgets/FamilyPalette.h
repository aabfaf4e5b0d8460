#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colours of a family of curves, one curve per stepped voltage. Their lightness rises
// in even steps with the curve's place while their hue turns from blue through violet, pink
// and orange to green, so the order of the curves reads as the order of the voltages, also
// for readers with a red, green or blue deficiency, who still see the steps of lightness.
// Neighbouring colours of the palette are at least 19 apart in CIEDE2000 (at least 6 as
// those readers see them), and each reaches 3:1 against its theme's plot background. A theme
// has a palette of its own: no colour is both dark enough for the light background and light
// enough for the dark one with room left for six steps.
//
// A family of up to DISTINCT_COLOURS curves takes palette colours spread over the whole
// range, first and last always among them; a larger one takes colours evenly along the same
// path, still in order but closer than the palette's steps.
class FamilyPalette {
public:
    static constexpr int DISTINCT_COLOURS = 6;

    // The palette of the theme ("dark"; any other name is the light theme), in curve order.
    static QList<QColor> palette(const QString& theme);
    // The colours of a family of `count` curves (none for a count below 1).
    static QList<QColor> colours(int count, const QString& theme);
    // The colour of curve `index` (from 0) of a family of `count`; indices outside the family
    // are held to its ends.
    static QColor colour(int index, int count, const QString& theme);
};
