#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace util {

// The base of every failure the program raises itself. The stack is captured where the
// failure is constructed, so a trace written to the log later still shows where it began.
class Failure : public std::exception {
public:
    explicit Failure(QString message);

    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    // The failure's kind as users and the log see it, e.g. "ConnectionError".
    virtual QString kind() const { return QStringLiteral("Failure"); }
    // Stack frames, innermost first, as captured at construction.
    const QStringList& frames() const { return m_frames; }

private:
    QString m_message;
    std::string m_what;
    QStringList m_frames;
};

#define QUILLON_FAILURE_KIND(Name, Base)                                                                               \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString kind() const override { return QStringLiteral(#Name); }                                                \
    };

// Communication failures: the unit could not be reached or answered nothing usable. The
// measurement loop, the worker and the presenters treat every kind alike.
QUILLON_FAILURE_KIND(CommunicationError, Failure)
QUILLON_FAILURE_KIND(SerialPortError, CommunicationError)
QUILLON_FAILURE_KIND(ConnectionError, CommunicationError)
// The unit's reply is not even text (not UTF-8).
QUILLON_FAILURE_KIND(ReplyEncodingError, ConnectionError)
QUILLON_FAILURE_KIND(BadArgument, Failure)
QUILLON_FAILURE_KIND(InvalidFileTypeError, BadArgument)
QUILLON_FAILURE_KIND(TypeError, BadArgument)
QUILLON_FAILURE_KIND(NumberConversionError, Failure)
QUILLON_FAILURE_KIND(FileSystemError, Failure)
// Text that a file's encoding cannot hold: a fault of the data written, not of the unit.
QUILLON_FAILURE_KIND(EncodingError, Failure)

#undef QUILLON_FAILURE_KIND

// The name of a caught exception's kind, for failures that are not our own too.
QString kindOf(const std::exception& failure);

// The full trace of a caught exception as the log shows it: a heading, the frames where it
// was thrown (our own failures only), and "Kind: message" last.
QStringList traceLines(const std::exception& failure);

// Frames of the calling stack, innermost first, without this function's own frame.
QStringList captureStack(int skipFrames = 0);

}  // namespace util
