#pragma once

#include <QPalette>
#include <QString>

// "light" when the palette puts dark text on a light window, else "dark": the rule by which
// the first theme follows the desktop.
inline QString themeFromPalette(const QPalette& palette)
{
    return palette.color(QPalette::WindowText).lightness() < palette.color(QPalette::Window).lightness()
               ? QStringLiteral("light")
               : QStringLiteral("dark");
}
