/*
 * Captures and formats stack traces with glibc's backtrace and the C++ ABI demangler. A Failure
 * records its frames when it is constructed. kindOf and traceLines later turn any std::exception
 * into a type name and a readable trace. They use the recorded frames for the program's own
 * failures, and only the type and what() for any other exception.
 */
#include "util/Failures.h"

#include <array>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

namespace util {

namespace {

// "binary(_ZN7vantorix6Device7commandEv+0x2f) [0x55...]" -> "vantorix::Device::command()"
QString demangledFrame(const char* symbol)
{
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    // With no '(' or '+', or nothing between them (as in "binary(+0x2f)"), the raw line is
    // returned unchanged.
    if (open < 0 || plus < 0 || plus == open + 1) {
        return text;
    }
    // The symbol is the text between '(' and '+'.
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    // Status 0 means the demangling succeeded; otherwise the symbol stays as it was, as for C
    // functions.
    const QString function = status == 0 && name ? QString::fromLocal8Bit(name.get()) : QString::fromLocal8Bit(mangled);
    // Only the module's file name is kept: "/usr/lib/libfoo.so" becomes "libfoo.so".
    return function + QStringLiteral(" in ") + text.left(open).section(QLatin1Char('/'), -1);
}

}  // namespace

Failure::Failure(QString message)
    : m_message(std::move(message)), m_what(m_message.toStdString()), m_frames(captureStack(1))
{
}

QStringList captureStack(int skipFrames)
{
    // At most 48 frames are taken; a deeper stack loses its outermost calls.
    constexpr int maxFrames = 48;
    std::array<void*, maxFrames> addresses{};
    const int count = backtrace(addresses.data(), maxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses.data(), count), &std::free);
    QStringList frames;
    // When backtrace_symbols gives null, the trace is left empty rather than unreadable.
    if (!symbols) {
        return frames;
    }
    // Frame 0 is captureStack itself and is always skipped; skipFrames drops that many callers
    // more, so a Failure's frames start at the code that built it.
    for (int i = 1 + skipFrames; i < count; ++i) {
        frames << demangledFrame(symbols.get()[i]);
    }
    return frames;
}

QString kindOf(const std::exception& failure)
{
    // The program's own failures name their kind themselves.
    if (const auto* own = dynamic_cast<const Failure*>(&failure)) {
        return own->kind();
    }
    int status = 0;
    // Any other exception is named by its demangled type, or by the raw typeid name when
    // demangling fails.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromLocal8Bit(name.get()) : QString::fromLocal8Bit(typeid(failure).name());
}

QStringList traceLines(const std::exception& failure)
{
    // The heading comes first, then the frames innermost first, and then a final "kind: message"
    // line.
    QStringList lines{QStringLiteral("Traceback (innermost call first):")};
    if (const auto* own = dynamic_cast<const Failure*>(&failure)) {
        for (const QString& frame : own->frames()) {
            lines << QStringLiteral("  at ") + frame;
        }
        lines << own->kind() + QStringLiteral(": ") + own->message();
    } else {
        lines << kindOf(failure) + QStringLiteral(": ") + QString::fromUtf8(failure.what());
    }
    return lines;
}

}  // namespace util
