#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

class QCPAxis;
class SiAxisTicker;

// Keeps an axis's title and tick labels in step with its range: with a unit, the ticks are
// scaled by the SI prefix that suits the range and the title reads "Title (prefixunit)";
// without one, the title stands alone and the ticks are the plain values. An axis with
// neither shows no title at all.
class UnitAxisLabel : public QObject {
    Q_OBJECT

public:
    UnitAxisLabel(QCPAxis* axis, const QString& title, const QString& unit, QObject* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& unit() const { return m_unit; }
    // The title as the axis shows it now.
    QString text() const;
    double scale() const;

    void refresh();

private:
    QCPAxis* m_axis;
    QString m_title;
    QString m_unit;
    QString m_prefix;
    QSharedPointer<SiAxisTicker> m_ticker;
};
