/*
 * Stacks the button, setting and utility groups with no margins, and adds a stretch below so the
 * groups keep their natural heights at the top. setEnabled passes the flag to each group rather
 * than disabling this widget.
 */
#include "views/iv_curve/IVCurveControlView.h"

#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"

#include <QVBoxLayout>

IVCurveControlView::IVCurveControlView(QWidget* parent)
    : QWidget(parent), button_view(new IVCurveButtonView(this)), setting_view(new IVCurveSettingView(this)),
      utility_view(new IVCurveUtilityView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_view);
    layout->addWidget(setting_view);
    layout->addWidget(utility_view);
    layout->addStretch(1);
}

void IVCurveControlView::setEnabled(bool enabled)
{
    // button_view has the IVCurveButtonView type, so that class's own setEnabled runs and Cancel
    // keeps working.
    button_view->setEnabled(enabled);
    setting_view->setEnabled(enabled);
    utility_view->setEnabled(enabled);
}
