/*
 * Turns tables of readings into output, either to a file or to standard output. File output goes
 * through files::saveToFile or files::appendToFile, and their failures are rewritten as
 * OutputError. Standard output gets text rows built by rowText, using the same separator as the
 * file format: a comma for CSV and a tab otherwise. checkWritable inspects the target path ahead
 * of a run without opening it.
 */
#include "cli/TableWriter.h"

#include "cli/CliFailures.h"
#include "util/NumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace cli {

namespace {

// Text is quoted only when it holds the separator, a double quote or a line break, and inner
// quotes are doubled, so say "hi" becomes "say ""hi""". Whole numbers and doubles go through
// util::numberText; anything that is neither text nor a whole number is taken as a double.
QString itemText(const files::Item& item, QChar separator)
{
    if (const auto* text = std::get_if<QString>(&item)) {
        const bool quote = text->contains(separator) || text->contains(QLatin1Char('"')) ||
                           text->contains(QLatin1Char('\n')) || text->contains(QLatin1Char('\r'));
        if (!quote) {
            return *text;
        }
        QString inner = *text;
        inner.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + inner + QLatin1Char('"');
    }
    if (const auto* whole = std::get_if<long long>(&item)) {
        return util::numberText(*whole);
    }
    return util::numberText(std::get<double>(item));
}

// InvalidFileTypeError passes through unchanged; it is caught ahead of util::Failure so that
// clause cannot wrap it. Any other util::Failure becomes an OutputError with the writer's own
// leading "Could not write <path>: " stripped. For example, "Could not write out.csv: disk full"
// becomes "cannot write out.csv: disk full".
template <typename Write> void writingTo(const QString& path, Write&& write)
{
    try {
        write();
    } catch (const util::InvalidFileTypeError&) {
        throw;
    } catch (const util::Failure& failure) {
        // The writers name the file too; once is enough.
        QString why = failure.message();
        const QString named = QStringLiteral("Could not write %1: ").arg(path);
        if (why.startsWith(named)) {
            why = why.mid(named.size());
        }
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, why));
    }
}

}  // namespace

TableWriter::TableWriter(TableTarget target, Console console) : m_target(std::move(target)), m_console(console) {}

QChar TableWriter::separator() const
{
    return m_target.format == TableTarget::Format::Csv ? QLatin1Char(',') : QLatin1Char('\t');
}

QString TableWriter::rowText(const files::Row& row, QChar separator)
{
    QStringList items;
    items.reserve(row.size());
    for (const files::Item& item : row) {
        items << itemText(item, separator);
    }
    return items.join(separator);
}

void TableWriter::checkWritable() const
{
    // There is nothing to check for standard output. An existing path must not be a directory and
    // must pass access(W_OK); this includes a symbolic link whose target is missing.
    if (!m_target.toFile()) {
        return;
    }
    const QFileInfo file(m_target.path);
    const auto refuse = [this](const QString& why) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(m_target.path, why));
    };
    if (file.exists() || file.isSymLink()) {
        if (file.isDir()) {
            refuse(QStringLiteral("it is a directory"));
        }
        if (::access(QFile::encodeName(m_target.path).constData(), W_OK) != 0) {
            // errno here is the value that the failed access call just set.
            refuse(QString::fromLocal8Bit(std::strerror(errno)));
        }
        return;
    }
    // A new file needs its parent directory to exist and to allow both writing and searching (W_OK
    // | X_OK). refuse throws, so each failed check ends the method.
    const QString directory = file.absolutePath();
    if (!QFileInfo(directory).isDir()) {
        refuse(QStringLiteral("the directory %1 does not exist").arg(directory));
    }
    if (::access(QFile::encodeName(directory).constData(), W_OK | X_OK) != 0) {
        refuse(QStringLiteral("the directory %1 is not writable").arg(directory));
    }
}

void TableWriter::save(const files::Table& rows) const
{
    if (!m_target.toFile()) {
        print(rows);
        return;
    }
    // save and append differ only in replacing or adding to the file; for standard output both
    // just print the rows.
    writingTo(m_target.path, [&] { files::saveToFile(rows, m_target.path); });
}

void TableWriter::append(const files::Table& rows) const
{
    if (!m_target.toFile()) {
        print(rows);
        return;
    }
    writingTo(m_target.path, [&] { files::appendToFile(rows, m_target.path); });
}

void TableWriter::print(const files::Table& rows) const
{
    // The rows are joined into one text and handed to writeRows in a single call, and a nonzero
    // result is an errno value. EPIPE is named plainly because main ignores SIGPIPE, so a closed
    // reader shows up here instead of ending the program.
    QString text;
    for (const files::Row& row : rows) {
        text += rowText(row, separator()) + QLatin1Char('\n');
    }
    if (const int error = m_console.writeRows(text); error != 0) {
        const QString why =
            error == EPIPE ? QStringLiteral("it was closed") : QString::fromLocal8Bit(std::strerror(error));
        throw OutputError(QStringLiteral("cannot write to standard output: %1").arg(why));
    }
}

}  // namespace cli
