#include "views/data_logger/DataLoggerView.h"

DataLoggerView::DataLoggerView(QWidget* parent) : QWidget(parent) {}
