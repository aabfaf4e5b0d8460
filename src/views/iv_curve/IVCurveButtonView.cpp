/*
 * Stacks Start, Cancel and a progress bar in one column, with tips and accessible names. The bar
 * stays hidden until showProgress runs; hideProgress hides it and rewinds it. setEnabled changes
 * Start only.
 */
#include "views/iv_curve/IVCurveButtonView.h"

#include "KelvraWidgets/WidgetTips.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

IVCurveButtonView::IVCurveButtonView(QWidget* parent)
    : QGroupBox(parent), start_button(new QPushButton(tr("Start"), this)),
      stop_button(new QPushButton(tr("Cancel"), this)), progress_bar(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(start_button);
    layout->addWidget(stop_button);
    layout->addWidget(progress_bar);

    setTips(tr("Start an IV measurement."), start_button);
    setTips(tr("Cancel the current IV measurement."), stop_button);
    start_button->setAccessibleName(start_button->text());
    stop_button->setAccessibleName(stop_button->text());
    start_button->setAccessibleDescription(start_button->toolTip());
    stop_button->setAccessibleDescription(stop_button->toolTip());

    // %v and %m are the bar's value and maximum, so 3 of 10 planned points reads "3 of 10 points".
    progress_bar->setFormat(tr("%v of %m points"));
    progress_bar->setAccessibleName(tr("Sweep progress"));
    setTips(tr("Points measured of the points planned for the running sweep."), progress_bar);
    progress_bar->setAccessibleDescription(progress_bar->toolTip());
    progress_bar->setVisible(false);
}

void IVCurveButtonView::setEnabled(bool enabled)
{
    start_button->setEnabled(enabled);
}

void IVCurveButtonView::showProgress(int done, int planned)
{
    // If planned is 0 or less, the range becomes 0..1, so the bar never has min equal to max,
    // which QProgressBar shows as a busy indicator. The value is clamped: done 12 with planned 10
    // shows 10 of 10, and done -1 shows 0.
    progress_bar->setRange(0, std::max(planned, 1));
    progress_bar->setValue(std::clamp(done, 0, std::max(planned, 1)));
    progress_bar->setVisible(true);
}

void IVCurveButtonView::hideProgress()
{
    progress_bar->setVisible(false);
    // Rewinding the value means the next sweep does not briefly show the last sweep's count.
    progress_bar->reset();
}
