#pragma once

#include <QPointer>
#include <qcustomplot.h>

// Ticks of a logarithmic current axis, each labelled with its own SI prefix and unit
// ("100 pA", "1 nA", "10 μA"): one prefix for the whole axis cannot serve many decades.
// Every decade shown is labelled, with minor ticks at 2 to 9 times it, as long as the labels
// have room on the axis; a range of more decades than that labels every second or third
// one, with a minor tick at each decade between. A range that holds fewer than two decades
// labels 1, 2 and 5 times its powers of ten instead, or every digit when narrower still.
class IVCurveLogTicker : public QCPAxisTickerLog {
public:
    // The axis tells how many pixels the labels share; without one they get 300.
    explicit IVCurveLogTicker(const QString& unit, QCPAxis* axis = nullptr);

    static QString siText(double value, const QString& unit);
    // Decades from one labelled tick to the next for `decades` over `pixels`, each label
    // needing `labelRoom` pixels.
    static int decadeStep(double decades, double pixels, double labelRoom);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QString m_unit;
    QPointer<QCPAxis> m_axis;
    // Decades between the ticks made last; 0 for ticks within decades (1, 2 and 5 times).
    int m_step = 1;
};
