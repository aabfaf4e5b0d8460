#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "models/data_models/IVCurveMap.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace files {

// The file layout of saved IV curves: per curve two columns headed "<label> Voltage (V)"
// and "<label> Current (A)", one point per row, shorter curves padded at their end with
// empty cells; comma-separated in ".csv", tab-separated in ".txt" files. A curve that
// recorded the other channel is followed by two more columns, "<label> Secondary Voltage
// (V)" and "<label> Secondary Current (A)"; curves without them are written as before.
class IVCurveFile {
    Q_DECLARE_TR_FUNCTIONS(IVCurveFile)

public:
    struct Curve {
        QString label;
        models::IVCurveMap data;
    };

    // The largest file the IV tab loads: half a million rows of two curves, far more points
    // than a sweep makes. Larger files took many seconds and several times their size in
    // memory to show, for no curve anyone saved here.
    static constexpr qint64 MAX_FILE_SIZE = 16LL * 1024 * 1024;
    // A message quotes at most this many characters of a cell or heading it refuses.
    static constexpr qsizetype QUOTED_LENGTH = 40;

    // Thrown out of read() and parse() when `stop` was set while they ran.
    struct Cancelled {};

    // The table to hand to files::saveToFile: headers, then the points, padded.
    static Table table(const QList<Curve>& curves);

    // One curve as the long layout writes it.
    struct NumberedCurve {
        int number = 0;  // counted from 1
        QString label;
        std::optional<double> secondary_voltage;  // set on the other channel; none when unused
        models::IVCurveMap data;
    };
    // The long layout, one row per point, for tools that read columns by name: "Curve",
    // "Label", "Secondary Voltage (V)" (empty for a curve without one), "Voltage (V)",
    // "Current (A)" and, when any curve recorded it, "Secondary Current (A)" (empty for the
    // curves that did not). The window does not load this layout.
    static Table longTable(const QList<NumberedCurve>& curves);

    // Reads a file in this layout. A file that does not fit fails with util::BadArgument
    // whose message names the line (and column) where it stops fitting; nothing is returned
    // then. A file that cannot be read, or is no regular file (a pipe would block), fails
    // with util::FileSystemError. Any thread; `stop`, when given, may be set from another
    // thread to end the work early with Cancelled.
    static QList<Curve> read(const QString& path, const std::atomic<bool>* stop = nullptr);
    // The same for text already read, with its separator.
    static QList<Curve> parse(const QString& text, QChar separator, const std::atomic<bool>* stop = nullptr);
    // `text` as a message quotes it: at most QUOTED_LENGTH characters, then "…".
    static QString quoted(const QString& text);
};

}  // namespace files
