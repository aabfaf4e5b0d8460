#include "cli/Console.h"

#include <QByteArray>

namespace cli {

namespace {

bool put(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    return std::fflush(stream) == 0 && written == static_cast<size_t>(bytes.size());
}

}  // namespace

bool Console::line(const QString& text) const
{
    return put(m_out, text + QLatin1Char('\n'));
}

bool Console::write(const QString& text) const
{
    return put(m_out, text);
}

void Console::error(const QString& message) const
{
    put(m_err, QStringLiteral("quillon-cli: ") + message + QLatin1Char('\n'));
}

void Console::note(const QString& message) const
{
    put(m_err, message + QLatin1Char('\n'));
}

}  // namespace cli
