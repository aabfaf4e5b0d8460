#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "models/data_models/IVCurveMap.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace files {

// The file layout of saved IV curves: per curve two columns headed "<label> Voltage (V)"
// and "<label> Current (A)", one point per row, shorter curves padded at their end with
// empty cells; comma-separated in ".csv", tab-separated in ".txt" files.
class IVCurveFile {
    Q_DECLARE_TR_FUNCTIONS(IVCurveFile)

public:
    struct Curve {
        QString label;
        models::IVCurveMap data;
    };

    // Files larger than this are no saved curves of ours (a million points a curve, a few).
    static constexpr qint64 MAX_FILE_SIZE = 256LL * 1024 * 1024;

    // The table to hand to files::saveToFile: headers, then the points, padded.
    static Table table(const QList<Curve>& curves);

    // Reads a file in this layout. A file that does not fit fails with util::BadArgument
    // whose message names the line (and column) where it stops fitting; nothing is returned
    // then. A file that cannot be read fails with util::FileSystemError.
    static QList<Curve> read(const QString& path);
    // The same for text already read, with its separator.
    static QList<Curve> parse(const QString& text, QChar separator);
};

}  // namespace files
