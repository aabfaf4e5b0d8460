#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "cli/Console.h"
#include "cli/Options.h"

#include <QString>

namespace cli {

// Writes tables of readings where the user asked: a .csv or .txt file through the data
// file writers, or standard output in the same form. Failures to write become an
// OutputError naming the file.
class TableWriter {
public:
    TableWriter(TableTarget target, Console console);

    // Whether the file could be written, found out without touching it, so that a run that
    // fails before it starts leaves an existing file as it was. OutputError when not.
    void checkWritable() const;
    // The whole table, replacing the file.
    void save(const files::Table& rows) const;
    // Rows after those already written; the file is created when missing.
    void append(const files::Table& rows) const;

    const TableTarget& target() const { return m_target; }

    // One row as standard output shows it: the data files' text, separated by a comma or
    // a tab, a text holding the separator, a quote or a line break in double quotes.
    static QString rowText(const files::Row& row, QChar separator);

private:
    void print(const files::Table& rows) const;
    QChar separator() const;

    TableTarget m_target;
    Console m_console;
};

}  // namespace cli
