#pragma once

#include <QString>
#include <qcustomplot.h>

// Tick labels of an axis that carries a unit: the values are shown scaled by a power of a
// thousand, whose SI prefix goes into the axis title ("Current (mA)" with ticks 0 to 150
// for a range of 0 to 0.15 A).
class SiAxisTicker : public QCPAxisTicker {
public:
    struct Prefix {
        double scale = 1.0;  // tick values are multiplied by this
        QString symbol;      // "m", "μ", "k", ... or empty
    };

    // The prefix for a range whose largest magnitude is `magnitude`: the power of a thousand
    // that brings it to [1, 1000). Zero, non-finite values and magnitudes beyond the prefixes
    // (yocto to yotta) keep the values as they are.
    static Prefix prefixFor(double magnitude);

    void setScale(double scale) { m_scale = scale; }
    double scale() const { return m_scale; }

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    double m_scale = 1.0;
};
