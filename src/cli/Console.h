#pragma once

#include <QString>

#include <cstdio>

namespace cli {

// Standard output (results) and standard error (messages, progress), written in UTF-8 and
// flushed at once, so that a pipe reader sees every line when it is written.
class Console {
public:
    Console(std::FILE* out = stdout, std::FILE* err = stderr) : m_out(out), m_err(err) {}

    // Results: one line each. False when standard output no longer takes them (a reader
    // at the end of a pipe went away).
    bool line(const QString& text) const;
    // Text exactly as given.
    bool write(const QString& text) const;
    // Rows of results, all or none: when standard output is a file that stops taking them
    // part way (a full disk, a file-size limit), the file is cut back to where it was, so no
    // row is left cut short. 0, or the system's error number.
    int writeRows(const QString& text) const;
    // "quillon-cli: " followed by the message.
    void error(const QString& message) const;
    // Progress and notes, without the program's name.
    void note(const QString& message) const;

private:
    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace cli
