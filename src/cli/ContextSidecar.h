#pragma once

#include "cli/Console.h"
#include "cli/Options.h"
#include "models/data_models/RunContext.h"

namespace cli {

// The run's context file beside the output file ("run.csv" gets "run.csv.json",
// files::RunContextFile), unless --no-context was given or the rows go to standard output.
// One that cannot be written is said on standard error, once per run, and changes neither
// the data file nor the exit code: the data matter more than their description.
class ContextSidecar {
public:
    ContextSidecar(TableTarget target, bool wanted, Console console);

    bool wanted() const { return m_wanted; }
    // Writes (or rewrites) the context file; false when it could not.
    bool write(const models::RunContext& context);
    // Several units in one file, each under its column prefix (files::RunContextFile).
    bool write(const QList<models::RunContext>& contexts, const QStringList& prefixes);

private:
    template <typename Writing> bool attempt(Writing&& writing);

    TableTarget m_target;
    bool m_wanted;
    Console m_console;
    bool m_reported = false;
};

}  // namespace cli
