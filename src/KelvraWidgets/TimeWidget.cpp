/*
 * Lays out hour, minute and second spin boxes, with colon labels between them, all as children of
 * the widget. Any field's valueChanged is passed on as one time_signal built from the three
 * current values.
 */
#include "KelvraWidgets/TimeWidget.h"

#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Keyboard tracking is off, so a value, and with it time_signal, arrives only when an entry is
// committed rather than on each keystroke. setSuffix is not on QAbstractSpinBox, so the field is
// cast to the integer or decimal class.
void setUpField(QAbstractSpinBox* field, const QString& suffix)
{
    field->setKeyboardTracking(false);
    field->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    if (auto* whole = qobject_cast<QSpinBox*>(field)) {
        whole->setSuffix(suffix);
    } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(field)) {
        decimal->setSuffix(suffix);
    }
}

}  // namespace

TimeWidget::TimeWidget(QWidget* parent)
    : QWidget(parent), hour_spinbox(new BoundedSpinBox(this)), minute_spinbox(new BoundedSpinBox(this)),
      second_spinbox(new BoundedDoubleSpinBox(this))
{
    // The largest time shown is 999 h 59 m 59.9 s; seconds move in tenths.
    hour_spinbox->setRange(0, 999);
    setUpField(hour_spinbox, QStringLiteral(" h"));
    minute_spinbox->setRange(0, 59);
    setUpField(minute_spinbox, QStringLiteral(" m"));
    second_spinbox->setDecimals(1);
    second_spinbox->setRange(0.0, 59.9);
    setUpField(second_spinbox, QStringLiteral(" s"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(hour_spinbox);
    layout->addWidget(new QLabel(QStringLiteral(":"), this));
    layout->addWidget(minute_spinbox);
    layout->addWidget(new QLabel(QStringLiteral(":"), this));
    layout->addWidget(second_spinbox);

    // Each field signals on its own, so setting all three from code emits up to three
    // time_signals, the first ones mixing new and old values.
    connect(hour_spinbox, &QSpinBox::valueChanged, this, &TimeWidget::emitTime);
    connect(minute_spinbox, &QSpinBox::valueChanged, this, &TimeWidget::emitTime);
    connect(second_spinbox, &QDoubleSpinBox::valueChanged, this, &TimeWidget::emitTime);
}

void TimeWidget::emitTime()
{
    emit time_signal(models::LongTime(hour_spinbox->value(), minute_spinbox->value(), second_spinbox->value()));
}
