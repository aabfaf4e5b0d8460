#pragma once

class QAction;
class QToolBar;
class QWidget;

// Puts `widget`, built with `bar` as its parent, on the tool bar where it stands, and returns
// the action that holds it (as QToolBar::addWidget does). QToolBar::addWidget takes a widget
// out of its parent and puts it back: with the theme's style sheet installed, that styles
// the widget and everything in it twice and makes every list box in it build its popup, at
// each start. A widget with another parent is added the usual way.
QAction* addToolBarWidget(QToolBar* bar, QWidget* widget);
