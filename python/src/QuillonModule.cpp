// The Python module quillon (its compiled part, quillon._core): the unit model, sweep engine,
// measurement loop, unit search and data file writers that the window and quillon-cli use.
#include "Bindings.h"
#include "LogRelay.h"
#include "Pybind.h"
#include "PythonErrors.h"
#include "PythonTypes.h"
#include "models/BlockingSession.h"
#include "models/data_models/RecordTypes.h"
#include "util/AppInfo.h"

namespace py = pybind11;

PYBIND11_MODULE(_core, module)
{
    module.doc() = "Compiled part of the quillon package; import quillon instead.";
    module.attr("__version__") = util::AppInfo::VERSION;
    pyquillon::LogRelay::install();
    // Made at import, on the importing (usually the main) thread, for the unit sessions'
    // threads.
    models::BlockingSession::ensureApplication();
    models::registerRecordTypes();
    // The types and signatures help() shows name the package, not its compiled part: the
    // bindings read the module's name when they are made.
    const py::object ownName = module.attr("__name__");
    module.attr("__name__") = "quillon";
    pyquillon::registerErrors(module);
    pyquillon::PythonTypes::create(module);
    pyquillon::bindChannels(module);
    pyquillon::bindCurveAndStream(module);
    pyquillon::bindUnit(module);
    module.attr("__name__") = ownName;
    module.def("_flush_log", &pyquillon::LogRelay::flush,
               "Hands what the libraries logged so far to logging.getLogger('quillon'); the package calls it "
               "when a unit closes.");
}
