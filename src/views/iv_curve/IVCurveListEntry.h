#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QCPAbstractPlottable;

// What the tab's views need to know of one curve: its plot item, label and colour, in the
// presenter's curve order.
struct IVCurveListEntry {
    QCPAbstractPlottable* item = nullptr;
    QString label;
    QColor colour;
};

using IVCurveList = QList<IVCurveListEntry>;
