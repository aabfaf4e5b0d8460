#include "views/data_plot/PlotTabView.h"

PlotTabView::PlotTabView(QWidget* parent) : QWidget(parent) {}
