#pragma once

#include "models/RunRecorder.h"
#include "models/data_models/IVCurveMap.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QCPAbstractPlottable;

// One curve of the IV tab: its plot item (owned by the plot), its label and colour, and its
// points. The points are those plotted so far while the sweep runs and the sweep's result
// once it has one; a curve whose sweep failed keeps what was plotted, since it was measured.
// A curve of a family keeps the other channel's voltage it was measured at, which its label
// ends in, and every curve the channel that held it (1 or 2; 0 when not known, as for a
// curve loaded from a file that does not say). A measured curve shares the recorder of its
// sweep, for the context file of a save.
struct IVCurveData {
    QCPAbstractPlottable* plot_data_item = nullptr;
    QString plot_label;
    QColor plot_colour;
    models::IVCurveMap iv_data;
    std::optional<double> secondary_voltage;
    int held_channel = 0;
    std::shared_ptr<const models::SweepRecorder> sweep;
};

// Curve number to curve, in ascending numbers, which is the order they were made in.
using IVCurveDataMap = QMap<int, IVCurveData>;
