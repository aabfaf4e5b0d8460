/*
 * Builds the File, View and Help menus from actions owned by the menu bar, giving each action its
 * text and a status tip that is also its tool tip, plus shortcuts for New Window, Exit and the
 * theme toggle. drawIcons draws the icons from the icon provider in m_drawColour, and
 * m_filledGlyphs picks filled or outline glyphs for three Help entries. The constructor draws once
 * in the provider's default colour. updateTheme then takes the colour from the application palette
 * and redraws. The context-file entry starts checked and the start-up update entry starts
 * unchecked.
 */
#include "views/MenuBarView.h"

#include "KelvraWidgets/IconProvider.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

namespace {

QColor paletteIconColour()
{
    // ButtonText is the palette's colour for text on controls. It is read at call time, so it
    // reflects whichever palette is installed then.
    return QApplication::palette().color(QPalette::ButtonText);
}

// Menu entries carry their status tip as tool tip too, so every control reads the same.
void describe(QAction* action, const QString& text, const QString& tip)
{
    // Setting the tool tip explicitly keeps it equal to the status tip; otherwise a QAction's tool
    // tip falls back to its text.
    action->setText(text);
    action->setStatusTip(tip);
    action->setToolTip(tip);
}

}  // namespace

MenuBarView::MenuBarView(QWidget* parent)
    : QMenuBar(parent), file_menu(new QMenu(tr("&File"), this)), view_menu(new QMenu(tr("&View"), this)),
      help_menu(new QMenu(tr("&Help"), this)), new_window_action(new QAction(this)), search_action(new QAction(this)),
      context_action(new QAction(this)), exit_action(new QAction(this)), theme_action(new QAction(this)),
      manual_action(new QAction(this)), update_action(new QAction(this)), start_up_action(new QAction(this)),
      license_action(new QAction(this)), about_action(new QAction(this)), icon_colour(paletteIconColour()),
      m_drawColour(icons::defaultColour())
{
    setObjectName(QStringLiteral("menu_bar_view"));
    file_menu->setObjectName(QStringLiteral("file_menu"));
    view_menu->setObjectName(QStringLiteral("view_menu"));
    help_menu->setObjectName(QStringLiteral("help_menu"));

    describe(new_window_action, tr("&New Window"),
             tr("Open another window, to work with another Source Measure Unit."));
    // Uses the platform's New bindings when it names any, and otherwise Ctrl+N, as Exit does
    // below.
    const QList<QKeySequence> newWindow = QKeySequence::keyBindings(QKeySequence::New);
    new_window_action->setShortcuts(newWindow.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_N)}
                                                        : newWindow);
    describe(search_action, tr("&Search for Source Measure Units"),
             tr("Search for connected Source Measure Units over USB and Ethernet."));
    describe(context_action, tr("Write Run &Context Files"),
             tr("Save a NAME.json file beside every data file: the unit, the times and the settings of the run."));
    // Checkable and checked from the start; code that reads the setting sees true until the user
    // unchecks it.
    context_action->setCheckable(true);
    context_action->setChecked(true);
    describe(exit_action, tr("E&xit"), tr("Exit application."));
    // Some platforms (Windows, the offscreen one) name no Quit sequence; Ctrl+Q keeps Exit one
    // key press away there too.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    exit_action->setShortcuts(quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit);
    describe(theme_action, tr("Toggle theme"), tr("Toggle between light and dark theme."));
    // Taken by nothing else in the window (Ctrl+L, Ctrl+O, Ctrl+C, Ctrl+Q and Delete are).
    theme_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    describe(manual_action, tr("&User Manual"), tr("Open a browser to view the user manual."));
    describe(update_action, tr("Check for Updates"), tr("Check for updates to the software."));
    describe(start_up_action, tr("Check for Updates on Startup"),
             tr("Set the software to automatically check for updates on startup."));
    start_up_action->setCheckable(true);
    // Starts unchecked; any other starting state has to be set on the action after construction.
    start_up_action->setChecked(false);
    describe(license_action, tr("&View License"), tr("View the software license."));
    describe(about_action, tr("&About"), tr("View software information."));

    file_menu->addAction(new_window_action);
    file_menu->addAction(search_action);
    file_menu->addAction(context_action);
    file_menu->addSeparator();
    file_menu->addAction(exit_action);
    view_menu->addAction(theme_action);
    help_menu->addAction(manual_action);
    help_menu->addSeparator();
    help_menu->addAction(update_action);
    help_menu->addAction(start_up_action);
    help_menu->addSeparator();
    help_menu->addAction(license_action);
    help_menu->addAction(about_action);
    // Menus hide tool tips by default; turning them on shows the tips set by describe when an
    // entry is hovered.
    for (QMenu* menu : {file_menu, view_menu, help_menu}) {
        menu->setToolTipsVisible(true);
        addMenu(menu);
    }

    // This first drawing uses the provider's default colour from the initializer list, not
    // icon_colour, which holds the palette colour.
    drawIcons();
}

void MenuBarView::drawIcons()
{
    // Each call builds the glyph anew in the current m_drawColour, which the lambda reads through
    // the captured this.
    const auto glyph = [this](const char* name) { return icons::icon(QLatin1String(name), m_drawColour); };
    // The two checkable entries, context and start-up, get no icon here; eight actions do.
    new_window_action->setIcon(glyph("mdi6.plus-box-multiple-outline"));
    search_action->setIcon(glyph("mdi6.refresh"));
    exit_action->setIcon(glyph("mdi6.close-thick"));
    theme_action->setIcon(glyph("mdi6.theme-light-dark"));
    // Only the manual, license and about entries switch between filled and outline glyphs; the
    // rest look the same in every theme.
    manual_action->setIcon(glyph(m_filledGlyphs ? "mdi6.help-circle" : "mdi6.help-circle-outline"));
    update_action->setIcon(glyph("ph-bold.arrows-clockwise"));
    license_action->setIcon(glyph(m_filledGlyphs ? "mdi6.note-text" : "mdi6.note-text-outline"));
    about_action->setIcon(glyph(m_filledGlyphs ? "mdi6.information" : "mdi6.information-outline"));
}

void MenuBarView::updateTheme(const QString& theme)
{
    // The public icon_colour is refreshed from the palette, and from now on the icons are drawn in
    // it instead of the provider's default.
    icon_colour = paletteIconColour();
    m_drawColour = icon_colour;
    // Only "dark" selects filled glyphs; "light" and any other name select outlines, although the
    // state before the first theme change is filled.
    m_filledGlyphs = theme == QLatin1String("dark");
    drawIcons();
}
