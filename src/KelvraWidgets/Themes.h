#pragma once

#include <QPalette>
#include <QString>

class QApplication;

// The two colour themes, "light" and "dark". A theme is a palette, the "Fusion" style (as
// ThemeStyle, whose state outlines and focus frames reach 3:1 in both) and a stylesheet
// resource, installed on the application together; each installation replaces all three, so
// nothing of the previous theme survives. GUI thread only.

// Registers ":/open-sans" and ":/open-sans-italic" so that the stylesheets' "Open Sans" resolves.
void addOpenSans();

QPalette lightPalette();
QPalette darkPalette();

void applyLightTheme(QApplication& app);
void applyDarkTheme(QApplication& app);

// The theme applied last ("light" or "dark") while the application still has its palette;
// empty when none was or the palette has changed since. Applying it again would change
// nothing but cost a new style for every widget.
QString installedTheme(const QApplication& app);

// The step both themes share: a new ThemeStyle, then the stylesheet ":/<theme>-stylesheet" (read from
// `resourceRoot`, which tests may point elsewhere). A stylesheet that cannot be read installs
// an empty one. Throws util::BadArgument "Invalid theme: <theme>" for any name but "light"
// and "dark".
void installTheme(QApplication& app, const QString& theme, const QString& resourceRoot = QStringLiteral(":/"));
