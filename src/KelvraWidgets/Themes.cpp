/*
 * Builds each theme's palette from two constant role tables and installs palette, style and
 * stylesheet on the application. applyLightTheme and applyDarkTheme set the palette first, then
 * call installTheme. installTheme replaces the style, reads the theme's stylesheet and records the
 * theme's name in a dynamic application property. installedTheme reports that name only while the
 * application palette still equals a freshly built palette for it.
 */
#include "KelvraWidgets/Themes.h"

#include "KelvraWidgets/ThemeStyle.h"
#include "util/Failures.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>

#include <utility>

// Category for the warning given when a stylesheet cannot be read.
Q_LOGGING_CATEGORY(lcThemes, "KelvraWidgets.Themes")

namespace {

using Role = QPalette::ColorRole;

// One palette entry: a role and a 0xRRGGBB value, which QColor::fromRgb turns into an opaque
// colour.
struct RoleColour {
    Role role;
    QRgb colour;
};

// Roles set in every colour group; the disabled group then gets its own five. Placeholder
// text also marks the logger's empty cells, so it keeps 4.5:1 on base and alternate rows.
constexpr RoleColour lightRoles[] = {
    {QPalette::Window, 0xEBEEF7},
    {QPalette::WindowText, 0x151617},
    {QPalette::Base, 0xF5F6FB},
    {QPalette::AlternateBase, 0xE0E5F4},
    {QPalette::ToolTipBase, 0xF5F6FB},
    {QPalette::ToolTipText, 0x151617},
    {QPalette::PlaceholderText, 0x5A5C5F},
    {QPalette::Text, 0x151617},
    {QPalette::Button, 0xE0E5F4},
    {QPalette::ButtonText, 0x151617},
    {QPalette::BrightText, 0xDDDDDE},
    {QPalette::Light, 0xF5F6FB},
    {QPalette::Midlight, 0xEBEEF7},
    {QPalette::Mid, 0xBBBBBD},
    {QPalette::Dark, 0x989A9C},
    {QPalette::Shadow, 0x151617},
    {QPalette::Highlight, 0x39499C},
    {QPalette::HighlightedText, 0xF5F6FB},
    {QPalette::Link, 0x056345},
    {QPalette::LinkVisited, 0x06845C},
};

// Text and highlight roles for disabled widgets; every other role keeps its all-groups value in
// the disabled group.
constexpr RoleColour lightDisabled[] = {
    {QPalette::WindowText, 0x76787B},      {QPalette::Text, 0x76787B},
    {QPalette::ButtonText, 0x76787B},      {QPalette::Highlight, 0xBBBBBD},
    {QPalette::HighlightedText, 0x76787B},
};

constexpr RoleColour darkRoles[] = {
    {QPalette::Window, 0x353535},
    {QPalette::WindowText, 0xDDDDDE},
    {QPalette::Base, 0x2A2B2D},
    {QPalette::AlternateBase, 0x151617},
    {QPalette::ToolTipBase, 0x353535},
    {QPalette::ToolTipText, 0xDDDDDE},
    {QPalette::PlaceholderText, 0x9A9CA0},
    {QPalette::Text, 0xDDDDDE},
    {QPalette::Button, 0x353535},
    {QPalette::ButtonText, 0xDDDDDE},
    {QPalette::BrightText, 0xFFFFFF},
    {QPalette::Light, 0xDDDDDE},
    {QPalette::Midlight, 0xBBBBBD},
    {QPalette::Mid, 0x989A9C},
    {QPalette::Dark, 0x2A2B2D},
    {QPalette::Shadow, 0x151617},
    {QPalette::Highlight, 0x418FDE},
    {QPalette::HighlightedText, 0x151617},
    {QPalette::Link, 0x00B4C5},
    {QPalette::LinkVisited, 0x418FDE},
};

constexpr RoleColour darkDisabled[] = {
    {QPalette::WindowText, 0x76787B},      {QPalette::Text, 0x76787B},
    {QPalette::ButtonText, 0x76787B},      {QPalette::Highlight, 0x2A2B2D},
    {QPalette::HighlightedText, 0x76787B},
};

// Array references let the template take each table's length. The loop order matters: setting a
// role for QPalette::All also writes the disabled group, which the second loop then overwrites for
// its five roles.
template <std::size_t N, std::size_t M>
QPalette buildPalette(const RoleColour (&all)[N], const RoleColour (&disabled)[M])
{
    QPalette palette;
    for (const RoleColour& entry : all) {
        palette.setColor(QPalette::All, entry.role, QColor::fromRgb(entry.colour));
    }
    for (const RoleColour& entry : disabled) {
        palette.setColor(QPalette::Disabled, entry.role, QColor::fromRgb(entry.colour));
    }
    return palette;
}

// Dynamic property on the application object, written by installTheme and read back by
// installedTheme.
constexpr const char* installedThemeProperty = "quillonInstalledTheme";

// On a file that cannot be opened, warns and returns an empty string, so the caller installs an
// empty stylesheet. Content that is read is decoded as UTF-8.
QString readStylesheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcThemes).noquote() << "Cannot read stylesheet" << path << ":" << file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void addOpenSans()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/open-sans"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/open-sans-italic"));
}

QPalette lightPalette()
{
    return buildPalette(lightRoles, lightDisabled);
}

QPalette darkPalette()
{
    return buildPalette(darkRoles, darkDisabled);
}

void applyLightTheme(QApplication& app)
{
    // The palette goes in first, so once installTheme records the name, installedTheme finds a
    // matching palette.
    app.setPalette(lightPalette());
    installTheme(app, QStringLiteral("light"));
}

void applyDarkTheme(QApplication& app)
{
    app.setPalette(darkPalette());
    installTheme(app, QStringLiteral("dark"));
}

void installTheme(QApplication& app, const QString& theme, const QString& resourceRoot)
{
    // QApplication takes ownership of the new style and drops the previous one, so each call
    // builds a fresh ThemeStyle.
    QApplication::setStyle(new ThemeStyle);
    if (theme != QLatin1String("light") && theme != QLatin1String("dark")) {
        throw util::BadArgument(QStringLiteral("Invalid theme: ") + theme);
    }
    // A root without a trailing slash gets one; root "tests/res" with theme "dark" reads
    // "tests/res/dark-stylesheet", and the default ":/" reads ":/dark-stylesheet".
    QString root = resourceRoot;
    if (!root.endsWith(QLatin1Char('/'))) {
        root += QLatin1Char('/');
    }
    app.setStyleSheet(readStylesheet(root + theme + QStringLiteral("-stylesheet")));
    // Recorded only after the stylesheet has been set, for installedTheme to compare against.
    app.setProperty(installedThemeProperty, theme);
}

QString installedTheme(const QApplication& app)
{
    // A property never set converts to an empty string, which matches neither theme name.
    const QString theme = app.property(installedThemeProperty).toString();
    // Comparing with a freshly built palette spots a palette changed by anything else. For
    // example, applyDarkTheme followed by another setPalette makes the result empty.
    if ((theme == QLatin1String("light") && QApplication::palette() == lightPalette()) ||
        (theme == QLatin1String("dark") && QApplication::palette() == darkPalette())) {
        return theme;
    }
    return {};
}
