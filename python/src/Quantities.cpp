/*
 * Turns what a script passes into the unit's codes and back: ranges by full-scale current,
 * sampling rates by samples per reading, and files by str, bytes or os.PathLike. Each conversion
 * first sorts a value into a real or whole number with the two helpers in the anonymous namespace,
 * then looks it up in the models tables. The wrong kind of value raises TypeError, and a number
 * with no match raises ValueError. When a refused whole number falls inside the code span, the
 * ValueError also says what that code stands for, so a script that passed a code learns which
 * quantity to pass instead.
 */
#include "Quantities.h"

#include "models/CurrentRanges.h"
#include "models/SettingBounds.h"
#include "util/NumberText.h"

#include <QFile>

#include <cmath>
#include <optional>

namespace py = pybind11;

namespace pyquillon {

// Goes through Python's own str(), so a quoted value reads the way print() would show it.
QString text(const py::handle& value)
{
    return QString::fromStdString(py::str(value).cast<std::string>());
}

namespace {

// The name of the value's class, for example 'str' for '1e-3', so a TypeError can say what kind of
// thing was given.
QString typeName(const py::handle& value)
{
    return QString::fromStdString(py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

// A real number, or nothing for what is not one (bool included, though Python counts it
// as an int: True is no current).
std::optional<double> realNumber(const py::handle& value)
{
    // PyBool_Check comes first because bool passes PyNumber_Check; a complex is refused outright.
    if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr()) || PyComplex_Check(value.ptr())) {
        return std::nullopt;
    }
    // PyFloat_AsDouble returns -1.0 with an exception set when it fails. A plain -1.0 is a valid
    // result, so only -1.0 together with an error counts as a failure, and the error is cleared
    // before returning nothing.
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        return std::nullopt;
    }
    return number;
}

std::optional<long long> wholeNumber(const py::handle& value)
{
    // Only ints and their subclasses count, so 3.0 is not a whole number here; bool is refused as
    // in realNumber.
    if (PyBool_Check(value.ptr()) || !PyLong_Check(value.ptr())) {
        return std::nullopt;
    }
    int overflow = 0;
    // When overflow is set, the value lies outside long long and the returned number means
    // nothing; a -1 with no error set is a real -1.
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || (number == -1 && PyErr_Occurred() != nullptr)) {
        PyErr_Clear();
        return std::nullopt;
    }
    return number;
}

}  // namespace

int rangeCode(const py::handle& amperes, const QString& name, bool newRanges)
{
    // Built first, because both error messages list the choices.
    const QString choices = models::fullScaleChoices(newRanges);
    const std::optional<double> current = realNumber(amperes);
    if (!current) {
        throw py::type_error(QStringLiteral("%1 takes a number (a range's full-scale current in A: %2), not %3")
                                 .arg(name, choices, typeName(amperes))
                                 .toStdString());
    }
    // models::rangeForFullScale decides which currents match a range; a number it rejects falls
    // through to the ValueError below.
    if (const std::optional<int> code = models::rangeForFullScale(*current, newRanges)) {
        return *code;
    }
    QString message =
        QStringLiteral("%1 takes a range's full-scale current in A: %2, not '%3'").arg(name, choices, text(amperes));
    // A script written for the range codes: say what the code it gave stands for.
    const std::optional<long long> code = wholeNumber(amperes);
    // A whole number inside the code span may be a range code given where a current was wanted, so
    // the message adds that code's full scale. LARGEST_RANGE is the lower bound, so the largest
    // range has the smallest code.
    if (code && *code >= models::LARGEST_RANGE && *code <= models::SMALLEST_RANGE) {
        message += QStringLiteral(" (range code %1 is %2)")
                       .arg(*code)
                       .arg(util::numberText(fullScale(static_cast<int>(*code), newRanges)));
    }
    throw py::value_error(message.toStdString());
}

// The inverse of rangeCode, used for range codes read back from the unit.
double fullScale(int code, bool newRanges)
{
    const std::optional<double> amperes = models::fullScaleOf(code, newRanges);
    if (!amperes) {
        // The unit reported a range the table does not have: its code is all there is.
        throw py::value_error(
            QStringLiteral("the unit reports current range %1, which has no known full scale").arg(code).toStdString());
    }
    return *amperes;
}

int osrCode(const py::handle& count, const QString& name)
{
    const QString choices = models::samplingRateChoices();
    const std::optional<double> number = realNumber(count);
    if (!number) {
        throw py::type_error(QStringLiteral("%1 takes a number (the samples per reading: %2), not %3")
                                 .arg(name, choices, typeName(count))
                                 .toStdString());
    }
    // Only a finite whole number below 1e9 in size reaches the table, so 64.0 counts like 64,
    // while 64.5, inf and NaN go straight to the ValueError. The bound keeps the cast to long long
    // in range.
    if (std::isfinite(*number) && std::trunc(*number) == *number && std::abs(*number) < 1e9) {
        if (const std::optional<int> code = models::osrOf(static_cast<long long>(*number))) {
            return *code;
        }
    }
    QString message = QStringLiteral("%1 takes the samples per reading: %2, not '%3'").arg(name, choices, text(count));
    const std::optional<long long> code = wholeNumber(count);
    // As with ranges, a whole number in the code span gets that code's sample count appended, and
    // the message points the script to osr for codes.
    if (code && *code >= models::MIN_OSR && *code <= models::MAX_OSR) {
        message += QStringLiteral(" (oversampling code %1 is %2 samples; osr takes the codes)")
                       .arg(*code)
                       .arg(samples(static_cast<int>(*code)));
    }
    throw py::value_error(message.toStdString());
}

// Unlike osrCode, this takes only ints (no floats and no bools) and checks them against
// MIN_OSR..MAX_OSR as codes, without any table lookup.
int checkedOsrCode(const py::handle& code, const QString& name)
{
    const std::optional<long long> number = wholeNumber(code);
    if (!number || *number < models::MIN_OSR || *number > models::MAX_OSR) {
        throw py::value_error(models::codeRefusal(name, models::MIN_OSR, models::MAX_OSR, text(code)).toStdString());
    }
    return static_cast<int>(*number);
}

// Raises ValueError for a code the table lacks, such as one the unit reports.
int samples(int code)
{
    const std::optional<int> count = models::samplesOf(code);
    if (!count) {
        throw py::value_error(QStringLiteral("the unit reports oversampling code %1, which has no known sample count")
                                  .arg(code)
                                  .toStdString());
    }
    return *count;
}

QString pathText(const py::handle& path, const QString& name)
{
    // Imported on each call; only os.fsencode is used from it.
    const py::module_ os = py::module_::import("os");
    // A bytes value passes through fsencode unchanged. An object with __fspath__ is accepted here
    // and left for fsencode, which raises its own TypeError if __fspath__ returns neither str nor
    // bytes.
    if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) && !py::hasattr(path, "__fspath__")) {
        throw py::type_error(
            QStringLiteral("%1 takes a str or an os.PathLike, not %2").arg(name, typeName(path)).toStdString());
    }
    // The file system's own bytes, so that a name that is not valid UTF-8 (kept by Python as
    // surrogate escapes) comes through as Qt would read it from a directory listing.
    const py::bytes encoded = os.attr("fsencode")(path);
    // QFile::decodeName applies Qt's local file-name decoding, the counterpart of fsencode.
    return QFile::decodeName(QByteArray::fromStdString(encoded.cast<std::string>()));
}

}  // namespace pyquillon
