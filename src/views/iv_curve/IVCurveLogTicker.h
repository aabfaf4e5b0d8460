#pragma once

#include <qcustomplot.h>

// Decade ticks of a logarithmic current axis, each labelled with its own SI prefix and unit
// ("100 pA", "1 nA", "10 μA"): one prefix for the whole axis cannot serve many decades.
class IVCurveLogTicker : public QCPAxisTickerLog {
public:
    explicit IVCurveLogTicker(const QString& unit);

    static QString siText(double value, const QString& unit);

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QString m_unit;
};
