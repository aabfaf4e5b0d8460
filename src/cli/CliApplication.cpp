/*
 * Runs one quillon-cli invocation. The parsed command line is a variant, and std::visit hands each
 * alternative to its handler. A handler either prints help or version text, or builds the matching
 * command around the shared console and interrupt watcher and returns that command's exit code.
 * Any std::exception that escapes parsing or a command is logged with its traceback, reported as
 * one error line (plus a port-permission hint when there is one) and mapped to an exit code.
 * Anything else becomes InternalFailure.
 */
#include "cli/CliApplication.h"

#include "cli/CommandLine.h"
#include "cli/FailureSorting.h"
#include "cli/HelpTexts.h"
#include "cli/InfoCommand.h"
#include "cli/InterruptWatcher.h"
#include "cli/IvCommand.h"
#include "cli/ListCommand.h"
#include "cli/MeasureCommand.h"
#include "cli/SetCommand.h"
#include "util/LogTraceback.h"
#include "vantorix/PortPermissionError.h"

#include <QLoggingCategory>

namespace cli {

namespace {

Q_LOGGING_CATEGORY(lcCliApplication, "cli.CliApplication")

template <typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for the analysers whose C++20 support lacks the deduction for aggregates.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

ExitCode CliApplication::run(const QStringList& arguments)
{
    try {
        // Parsing sits inside the try, so a UsageError from a bad command line reaches the same
        // catch and is sorted like any other failure.
        const Invocation invocation = parseCommandLine(arguments);
        return std::visit(
            Overloaded{
                [this](const HelpRequest& request) {
                    m_console.write(request.text);
                    return Success;
                },
                [this](const VersionRequest&) {
                    m_console.line(help::version());
                    return Success;
                },
                [this](const ListOptions& options) { return ListCommand(options, m_console).run(); },
                [this](const InfoOptions& options) { return InfoCommand(options, m_console).run(); },
                [this](const SetOptions& options) { return SetCommand(options, m_console, m_interrupts).run(); },
                [this](const MeasureOptions& options) {
                    return MeasureCommand(options, m_console, m_interrupts).run();
                },
                [this](const IvOptions& options) { return IvCommand(options, m_console, m_interrupts).run(); },
            },
            invocation);
    } catch (const std::exception& failure) {
        util::logTraceback(lcCliApplication(), failure);
        m_console.error(failureMessage(failure));
        // The hint is printed only when hintOf finds one, as a separate note line without the
        // program's name.
        if (const QString hint = vantorix::PortPermissionError::hintOf(failure); !hint.isEmpty()) {
            m_console.note(hint);
        }
        return exitCodeFor(failure);
    } catch (...) {
        m_console.error(QStringLiteral("unexpected failure of an unknown kind"));
        return InternalFailure;
    }
}

}  // namespace cli
