#include "views/iv_curve/IVCurveView.h"

IVCurveView::IVCurveView(QWidget* parent) : QWidget(parent) {}
