#pragma once

#include <QColor>
#include <QIcon>
#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;

// The application-wide commands: a new window, search, exit, theme, manual, update check and its start-up
// setting, license and About. It shows what it is told; MenuBarPresenter holds the logic.
// GUI thread only.
class MenuBarView : public QMenuBar {
    Q_OBJECT

public:
    explicit MenuBarView(QWidget* parent = nullptr);

    // Re-reads icon_colour from the application palette and redraws every icon in it: filled
    // help glyphs for "dark", outline ones for any other theme.
    void updateTheme(const QString& theme);

    QMenu* const file_menu;
    QMenu* const view_menu;
    QMenu* const help_menu;
    QAction* const new_window_action;
    QAction* const search_action;
    QAction* const context_action;
    QAction* const exit_action;
    QAction* const theme_action;
    QAction* const manual_action;
    QAction* const update_action;
    QAction* const start_up_action;
    QAction* const license_action;
    QAction* const about_action;
    QColor icon_colour;

private:
    void drawIcons();

    // Until the first theme change icons are drawn in the provider's default colour, and the
    // help entries with their filled glyphs.
    QColor m_drawColour;
    bool m_filledGlyphs = true;
};
