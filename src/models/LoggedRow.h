#pragma once

#include "models/data_models/AllSmuData.h"

#include <QString>
#include <QStringView>

#include <array>

namespace models {

// One logged sample as the logger table keeps it: the sample's time packed into one number
// and its six readings, 56 bytes, so that a table of millions of rows stays small.
//
// The time is the loop's "yy-MM-dd HH:mm:ss" text packed as the decimal number
// yyMMddHHmmss + 1; 0 means the sample carried no time. A text of another shape is kept
// word for word elsewhere (LoggedRowStore) and stands here as a negative index.
struct LoggedRow {
    qint64 time = 0;
    // SMU 1 voltage and current, SMU 2 voltage and current, Vsense 1 and Vsense 2 voltage.
    std::array<double, 6> values{};

    static std::array<double, 6> readingsOf(const AllSmuData& sample)
    {
        return {sample.smu1.voltage, sample.smu1.current, sample.smu2.voltage,
                sample.smu2.current, sample.vs1,          sample.vs2};
    }
};

// The packing of LoggedRow::time.
class LoggedTime {
public:
    // 0 for an empty text, -1 for a text that is not of the loop's shape.
    static qint64 pack(QStringView timestamp);
    // The text again; empty for 0.
    static QString unpack(qint64 packed);
};

}  // namespace models
