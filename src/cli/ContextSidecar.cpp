/*
 * Writes the run's context beside the data file through files::RunContextFile, and does nothing
 * when that is not wanted. Every write goes through attempt, which turns a util::Failure into a
 * logged warning and a false return. Only the first failure of the run is also printed to standard
 * error.
 */
#include "cli/ContextSidecar.h"

#include "KelvraFileFunctions/RunContextFile.h"
#include "util/Failures.h"

#include <QLoggingCategory>

namespace cli {

namespace {

Q_LOGGING_CATEGORY(lcContextSidecar, "cli.ContextSidecar")

}  // namespace

// Wanted only when asked for and the target is a file, so rows on standard output never get a
// context file.
ContextSidecar::ContextSidecar(TableTarget target, bool wanted, Console console)
    : m_target(std::move(target)), m_wanted(wanted && m_target.toFile()), m_console(console)
{
}

bool ContextSidecar::write(const models::RunContext& context)
{
    return attempt([&] { files::RunContextFile::write(context, m_target.path); });
}

bool ContextSidecar::write(const QList<models::RunContext>& contexts, const QStringList& prefixes)
{
    // A single context is written in the single-unit form, with no column prefixes.
    if (contexts.size() == 1) {
        return write(contexts.constFirst());
    }
    return attempt([&] { files::RunContextFile::write(contexts, prefixes, m_target.path); });
}

template <typename Writing> bool ContextSidecar::attempt(Writing&& writing)
{
    if (!m_wanted) {
        return true;
    }
    try {
        writing();
        return true;
    } catch (const util::Failure& failure) {
        qCWarning(lcContextSidecar).noquote() << failure.message();
        if (!m_reported) {
            m_reported = true;
            m_console.error(QStringLiteral("the data are in %1, but its context file could not be written: %2")
                                .arg(m_target.path, failure.message()));
        }
        return false;
    }
}

}  // namespace cli
