/*
 * Keeps an axis title in step with its range. The title is followed by the SI prefix and unit in
 * parentheses. Each range change picks a prefix and sets the ticker's scale to it.
 */
#include "KelvraPlotWidgets/UnitAxisLabel.h"

#include "KelvraPlotWidgets/SiAxisTicker.h"

#include <cmath>

UnitAxisLabel::UnitAxisLabel(QCPAxis* axis, const QString& title, const QString& unit, QObject* parent)
    : QObject(parent), m_axis(axis), m_title(title), m_unit(unit), m_ticker(new SiAxisTicker)
{
    m_axis->setTicker(m_ticker);
    // Refreshed on every range change, so the prefix follows panning and zooming.
    connect(m_axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &UnitAxisLabel::refresh);
    refresh();
}

QString UnitAxisLabel::text() const
{
    if (m_unit.isEmpty()) {
        return m_title;
    }
    // With title "Voltage", prefix symbol "m" and unit "V", the label reads "Voltage (mV)".
    const QString unit = QLatin1Char('(') + m_prefix + m_unit + QLatin1Char(')');
    return m_title.isEmpty() ? unit : m_title + QLatin1Char(' ') + unit;
}

double UnitAxisLabel::scale() const
{
    return m_ticker->scale();
}

void UnitAxisLabel::refresh()
{
    if (!m_unit.isEmpty()) {
        const QCPRange range = m_axis->range();
        // The prefix follows the larger end in magnitude: for −0.002 to 0.0005 it is chosen for
        // 0.002.
        const auto prefix = SiAxisTicker::prefixFor(std::max(std::abs(range.lower), std::abs(range.upper)));
        m_ticker->setScale(prefix.scale);
        m_prefix = prefix.symbol;
    }
    const QString label = text();
    // Compared first so that an unchanged label is not set again on every range change.
    if (m_axis->label() != label) {
        m_axis->setLabel(label);
    }
}
