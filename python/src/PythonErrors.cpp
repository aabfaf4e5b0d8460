/*
 * Maps the core libraries' C++ exceptions to Python exceptions. registerErrors creates
 * quillon.CommunicationError and installs translate as a pybind11 exception translator;
 * setPythonError applies the same mapping straight to the error indicator, with RuntimeError for
 * whatever translate passes back up.
 */
#include "PythonErrors.h"

#include "models/UnitReplies.h"
#include "util/CommunicationFailure.h"
#include "util/Failures.h"

namespace py = pybind11;

namespace pyquillon {

namespace {

// Set once by registerErrors; before that it is null, and communicationErrorType returns it as it
// is.
PyObject* communicationError = nullptr;

void raise(PyObject* type, const QString& message)
{
    PyErr_SetString(type, message.toUtf8().constData());
}

void translate(std::exception_ptr pending)
{
    try {
        // A null pointer has nothing to translate, so the function returns without setting an
        // error.
        if (pending) {
            std::rethrow_exception(pending);
        }
    } catch (const std::exception& failure) {
        // Checked first, so a communication failure becomes CommunicationError whichever Failure
        // subclass it is.
        if (util::isCommunicationFailure(failure)) {
            raise(communicationError, models::failureMessage(failure));
            return;
        }
        const auto* own = dynamic_cast<const util::Failure*>(&failure);
        if (own == nullptr) {
            // Not ours: pybind11's own translation (std::bad_alloc, py::error_already_set...).
            throw;
        }
        if (dynamic_cast<const util::BadArgument*>(own) != nullptr ||
            dynamic_cast<const util::EncodingError*>(own) != nullptr) {
            raise(PyExc_ValueError, own->message());
        } else if (dynamic_cast<const util::FileSystemError*>(own) != nullptr) {
            raise(PyExc_OSError, own->message());
        } else {
            raise(PyExc_RuntimeError, models::failureMessage(failure));
        }
    }
}

}  // namespace

void registerErrors(py::module_& module)
{
    communicationError =
        PyErr_NewExceptionWithDoc("quillon.CommunicationError",
                                  "The unit could not be reached, went away, or answered nothing usable.\n\n"
                                  "A subclass of ConnectionError, so `except ConnectionError` catches it too.",
                                  PyExc_ConnectionError, nullptr);
    if (communicationError == nullptr) {
        throw py::error_already_set();
    }
    module.add_object("CommunicationError", py::handle(communicationError));
    // Installed only after the type exists, because the throw above leaves registration early when
    // creation fails.
    py::register_exception_translator(&translate);
}

void setPythonError(std::exception_ptr failure)
{
    // Whatever translate rethrows still ends up as a RuntimeError, with what() as its message when
    // it is a std::exception.
    try {
        translate(failure);
    } catch (const std::exception& other) {
        raise(PyExc_RuntimeError, QString::fromUtf8(other.what()));
    } catch (...) {
        raise(PyExc_RuntimeError, QStringLiteral("unknown failure"));
    }
}

PyObject* communicationErrorType()
{
    return communicationError;
}

}  // namespace pyquillon
