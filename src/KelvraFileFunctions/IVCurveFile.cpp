/*
 * Converts IV curves to and from text tables. table() gives each curve a voltage/current column
 * pair, with its secondary pair right after, and pads shorter curves with empty cells; longTable()
 * writes one row per point instead. read() checks the suffix, opens without blocking, accepts only
 * a regular file within MAX_FILE_SIZE, decodes it in the system encoding and passes the text to
 * parse(), which splits it into records and rebuilds the curves from the header's column pairs. A
 * set stop flag makes reading throw Cancelled; malformed input throws util::BadArgument.
 */
#include "KelvraFileFunctions/IVCurveFile.h"

#include "util/Failures.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Both headings begin with a space, so a curve labelled "A" is headed "A Voltage (V)"; parse()
// chops exactly this text off to get the label back.
const QString voltageHeading = QStringLiteral(" Voltage (V)");
const QString currentHeading = QStringLiteral(" Current (A)");
// Read as a curve label, the secondary columns' headings end in this.
const QString secondaryWord = QStringLiteral(" Secondary");

// line is the text line a record starts on, used in messages; a quoted line break makes a record
// span several lines.
struct Record {
    int line = 0;
    QStringList items;
};

[[noreturn]] void refuse(const QString& message)
{
    throw util::BadArgument(message);
}

void checkStop(const std::atomic<bool>* stop)
{
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
        throw IVCurveFile::Cancelled{};
    }
}

QString lineText(int line)
{
    return IVCurveFile::tr("Line %1").arg(line);
}

// Records as the writers write them: items between separators, an item in double quotes
// may hold the separator, doubled quotes and line breaks.
QList<Record> records(const QString& text, QChar separator, const std::atomic<bool>* stop)
{
    QList<Record> result;
    Record record{1, {}};
    QString item;
    bool quoted = false;
    bool wasQuoted = false;
    int line = 1;
    for (qsizetype k = 0; k < text.size(); ++k) {
        // Polls the flag once every 65536 characters, starting at the first.
        if ((k & 0xFFFF) == 0) {
            checkStop(stop);
        }
        const QChar c = text.at(k);
        // Inside quotes, a doubled quote adds one quote and a single quote ends quoting; a line
        // break is kept as text but still counted, so later messages name the right line.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (k + 1 < text.size() && text.at(k + 1) == QLatin1Char('"')) {
                    item += c;
                    ++k;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) {
                    ++line;
                }
                item += c;
            }
            continue;
        }
        // The CR of a CR LF pair is dropped so both line ends split records alike; a lone CR stays
        // in the item.
        if (c == QLatin1Char('\r') && k + 1 < text.size() && text.at(k + 1) == QLatin1Char('\n')) {
            continue;
        }
        // A quote opens quoting only as an item's first character; anywhere else it is plain text.
        // wasQuoted stays set after the closing quote, so an empty quoted item still counts.
        if (c == QLatin1Char('"') && item.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            record.items << item;
            item.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n')) {
            record.items << item;
            result << record;
            ++line;
            record = Record{line, {}};
            item.clear();
            wasQuoted = false;
        } else if (wasQuoted) {
            refuse(IVCurveFile::tr("%1: text follows the closing quote of an item.").arg(lineText(line)));
        } else {
            item += c;
        }
    }
    if (quoted) {
        refuse(IVCurveFile::tr("%1: a quoted item is not closed.").arg(lineText(record.line)));
    }
    // A last line without a line end still becomes a record; text ending in a line end adds no
    // empty record, and empty text gives no records.
    if (!item.isEmpty() || !record.items.isEmpty() || wasQuoted) {
        record.items << item;
        result << record;
    }
    return result;
}

bool isBlank(const Record& record)
{
    // Only a record of one whitespace item is blank; a line of bare separators has several items
    // and is not.
    return record.items.size() == 1 && record.items.constFirst().trimmed().isEmpty();
}

}  // namespace

Table IVCurveFile::table(const QList<Curve>& curves)
{
    Table rows;
    Row header;
    qsizetype longest = 0;
    // Each curve takes two header columns, or four with secondary readings, and the number of data
    // rows is the largest data.size() of any curve.
    for (const Curve& curve : curves) {
        header << curve.label + voltageHeading << curve.label + currentHeading;
        if (curve.data.hasSecondary()) {
            header << curve.label + secondaryWord + voltageHeading << curve.label + secondaryWord + currentHeading;
        }
        longest = std::max(longest, curve.data.size());
    }
    rows << header;
    const auto pair = [](files::Row& row, const QList<double>& voltage, const QList<double>& current, qsizetype k) {
        // Past the end of either list the pair gets two empty cells, so both columns of a pair end
        // on the same row, as parse() requires. Example: curves of 3 and 5 points give 5 data
        // rows.
        if (k < voltage.size() && k < current.size()) {
            row << voltage.at(k) << current.at(k);
        } else {
            row << QString() << QString();
        }
    };
    for (qsizetype k = 0; k < longest; ++k) {
        Row row;
        for (const Curve& curve : curves) {
            pair(row, curve.data.voltage, curve.data.current, k);
            if (curve.data.hasSecondary()) {
                pair(row, curve.data.secondary_voltage, curve.data.secondary_current, k);
            }
        }
        rows << row;
    }
    return rows;
}

Table IVCurveFile::longTable(const QList<NumberedCurve>& curves)
{
    // The secondary current column is added only when some curve has secondary readings, and then
    // every row gets a cell for it.
    const bool anySecondary = std::any_of(curves.cbegin(), curves.cend(),
                                          [](const NumberedCurve& curve) { return curve.data.hasSecondary(); });
    Table rows;
    Row header{QStringLiteral("Curve"), QStringLiteral("Label"), QStringLiteral("Secondary Voltage (V)"),
               QStringLiteral("Voltage (V)"), QStringLiteral("Current (A)")};
    if (anySecondary) {
        header << QStringLiteral("Secondary Current (A)");
    }
    rows << header;
    for (const NumberedCurve& curve : curves) {
        // The curve's single secondary voltage is repeated on each of its rows, or left empty when
        // it has none.
        const Item secondary = curve.secondary_voltage ? Item(*curve.secondary_voltage) : Item(QString());
        // Points beyond the shorter of the voltage and current lists are not written.
        const qsizetype points = std::min(curve.data.voltage.size(), curve.data.current.size());
        for (qsizetype k = 0; k < points; ++k) {
            Row row{static_cast<long long>(curve.number), curve.label, secondary, curve.data.voltage.at(k),
                    curve.data.current.at(k)};
            if (anySecondary) {
                row << (k < curve.data.secondary_current.size() ? Item(curve.data.secondary_current.at(k))
                                                                : Item(QString()));
            }
            rows << row;
        }
    }
    return rows;
}

QString IVCurveFile::quoted(const QString& text)
{
    // Text longer than QUOTED_LENGTH is cut to that length and one character is appended to mark
    // the cut, keeping messages short.
    return text.size() <= QUOTED_LENGTH ? text : text.left(QUOTED_LENGTH) + QChar(0x2026);
}

QList<IVCurveFile::Curve> IVCurveFile::read(const QString& path, const std::atomic<bool>* stop)
{
    // The suffix is compared case-insensitively, so a .CSV file loads.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QChar separator;
    if (suffix == QLatin1String("csv")) {
        separator = QLatin1Char(',');
    } else if (suffix == QLatin1String("txt")) {
        separator = QLatin1Char('\t');
    } else {
        refuse(tr("Only .csv and .txt files of IV curves can be loaded."));
    }
    const auto cannotOpen = [&path](const QString& why) {
        throw util::FileSystemError(tr("Could not open %1: %2").arg(QFileInfo(path).fileName(), why));
    };
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        cannotOpen(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile file;
    // From here the QFile holds fd and closes it when destroyed, including when a later check
    // throws.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(file.errorString());
    }
    struct stat status {};
    // fstat on the open descriptor rejects directories, pipes and devices, and checks the very
    // file that will be read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        cannotOpen(tr("it is not a regular file"));
    }
    const QString tooLarge = tr("The file is too large: the IV tab loads files of IV curves of up to %1 MB.")
                                 .arg(MAX_FILE_SIZE / (1024 * 1024));
    if (file.size() > MAX_FILE_SIZE) {
        refuse(tooLarge);
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MAX_FILE_SIZE + 1);
    if (bytes.size() > MAX_FILE_SIZE) {
        refuse(tooLarge);
    }
    checkStop(stop);
    QStringDecoder decoder(QStringDecoder::System);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        refuse(tr("The file is not text in the system's encoding."));
    }
    return parse(text, separator, stop);
}

QList<IVCurveFile::Curve> IVCurveFile::parse(const QString& text, QChar separator, const std::atomic<bool>* stop)
{
    // Trailing blank lines are dropped, so a file of only blank lines counts as empty.
    QList<Record> lines = records(text, separator, stop);
    while (!lines.isEmpty() && isBlank(lines.constLast())) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        refuse(tr("%1: the file is empty; it holds no IV curves.").arg(lineText(1)));
    }

    const Record& header = lines.constFirst();
    const qsizetype columns = header.items.size();
    if (columns < 2 || columns % 2 != 0) {
        refuse(tr("%1: expected pairs of columns headed \"<label>%2\" and \"<label>%3\", found %n column(s).", nullptr,
                  static_cast<int>(columns))
                   .arg(lineText(header.line), voltageHeading, currentHeading));
    }
    QList<Curve> curves;
    // Per column pair: the curve it belongs to, and whether it holds that curve's secondary
    // readings.
    QList<qsizetype> owner;
    QList<bool> secondary;
    for (qsizetype c = 0; c < columns; c += 2) {
        const QString& voltage = header.items.at(c);
        const QString& current = header.items.at(c + 1);
        if (!voltage.endsWith(voltageHeading)) {
            refuse(tr("%1, column %2: expected a heading ending in \"%3\", found \"%4\".")
                       .arg(lineText(header.line))
                       .arg(c + 1)
                       .arg(voltageHeading.trimmed(), quoted(voltage)));
        }
        if (!current.endsWith(currentHeading)) {
            refuse(tr("%1, column %2: expected a heading ending in \"%3\", found \"%4\".")
                       .arg(lineText(header.line))
                       .arg(c + 2)
                       .arg(currentHeading.trimmed(), quoted(current)));
        }
        const QString label = voltage.chopped(voltageHeading.size());
        if (label != current.chopped(currentHeading.size())) {
            refuse(tr("%1, columns %2 and %3: the voltage and current headings name different curves.")
                       .arg(lineText(header.line))
                       .arg(c + 1)
                       .arg(c + 2));
        }
        // Only right after its curve's own pair. The labels this tab gives end in a number
        // or a secondary voltage, so no curve of an older file is named so.
        if (!curves.isEmpty() && !secondary.constLast() && label == curves.constLast().label + secondaryWord) {
            // Example: headings "X Voltage (V)", "X Current (A)", "X Secondary Voltage (V)" and "X
            // Secondary Current (A)" give one curve X, and the second pair fills its secondary
            // readings.
            owner << curves.size() - 1;
            secondary << true;
            continue;
        }
        curves << Curve{label, {}};
        owner << curves.size() - 1;
        secondary << false;
    }

    // ended marks a column once an empty cell is met and is never cleared, so any later value in
    // that column is refused.
    QList<bool> ended(columns, false);
    for (qsizetype r = 1; r < lines.size(); ++r) {
        if ((r & 0x3FF) == 0) {
            checkStop(stop);
        }
        const Record& row = lines.at(r);
        if (row.items.size() != columns) {
            refuse(tr("%1: %n item(s) where the headings name %2 columns.", nullptr, static_cast<int>(row.items.size()))
                       .arg(lineText(row.line))
                       .arg(columns));
        }
        QList<double> values(columns, 0.0);
        for (qsizetype c = 0; c < columns; ++c) {
            const QString cell = row.items.at(c).trimmed();
            if (cell.isEmpty()) {
                ended[c] = true;
                continue;
            }
            if (ended.at(c)) {
                refuse(tr("%1, column %2: a value after an empty cell; a curve may only be padded at its end.")
                           .arg(lineText(row.line))
                           .arg(c + 1));
            }
            bool ok = false;
            values[c] = cell.toDouble(&ok);
            if (!ok) {
                refuse(
                    tr("%1, column %2: \"%3\" is not a number.").arg(lineText(row.line)).arg(c + 1).arg(quoted(cell)));
            }
        }
        for (qsizetype c = 0; c < columns; c += 2) {
            // A pair's two columns must end on the same row; once both have ended, the pair adds
            // nothing more.
            if (ended.at(c) != ended.at(c + 1)) {
                refuse(tr("%1: the voltage and current columns of \"%2\" end at different rows.")
                           .arg(lineText(row.line), quoted(curves.at(owner.at(c / 2)).label)));
            }
            if (ended.at(c)) {
                continue;
            }
            models::IVCurveMap& data = curves[owner.at(c / 2)].data;
            if (secondary.at(c / 2)) {
                data.appendSecondary(values.at(c), values.at(c + 1));
            } else {
                data.append(values.at(c), values.at(c + 1));
            }
        }
    }
    for (const Curve& curve : curves) {
        // Checked only after every row is read, since the secondary columns may end before or
        // after the curve's own; their point counts must match.
        if (curve.data.hasSecondary() && curve.data.secondary_current.size() != curve.data.size()) {
            refuse(tr("The secondary columns of \"%1\" end at another row than its own.").arg(quoted(curve.label)));
        }
    }
    return curves;
}

}  // namespace files
