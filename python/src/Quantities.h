#pragma once

#include "Pybind.h"

#include <QString>

namespace pyquillon {

// What a script gives and gets is a quantity: a range by its full scale in A, a sampling
// rate in samples per reading, a file by str or os.PathLike. The unit's codes stay inside.

// The code of the current range whose full scale `amperes` is (TypeError for what is not a
// number, ValueError naming the choices for a number that is no range's full scale).
// `newRanges`: the unit's largest range is 200 mA rather than 150 mA.
int rangeCode(const pybind11::handle& amperes, const QString& name, bool newRanges);
// The full scale of range `code`, in A.
double fullScale(int code, bool newRanges);

// The oversampling code that averages `samples` samples per reading.
int osrCode(const pybind11::handle& count, const QString& name);
// An oversampling code given as such (`osr`): a whole number from 1 to 9.
int checkedOsrCode(const pybind11::handle& code, const QString& name);
// The samples per reading of oversampling code `code`.
int samples(int code);

// str(value), for messages that quote what a script gave.
QString text(const pybind11::handle& value);

// A file or port name given as str, bytes or os.PathLike, as the file system spells it.
QString pathText(const pybind11::handle& path, const QString& name);

}  // namespace pyquillon
