#include "views/front_panel/ControlPanelView.h"

ControlPanelView::ControlPanelView(QWidget* parent) : QWidget(parent) {}
