#pragma once

#include "Pybind.h"

#include <QString>

// Python's str and QString, both ways, so that the bindings take and give texts as they are.
namespace pybind11::detail {

template <> struct type_caster<QString> {
    PYBIND11_TYPE_CASTER(QString, const_name("str"));

    bool load(handle source, bool /*convert*/)
    {
        if (!PyUnicode_Check(source.ptr())) {
            return false;
        }
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(source.ptr(), &size);
        if (data == nullptr) {
            PyErr_Clear();
            return false;
        }
        value = QString::fromUtf8(data, size);
        return true;
    }

    static handle cast(const QString& source, return_value_policy /*policy*/, handle /*parent*/)
    {
        const QByteArray utf8 = source.toUtf8();
        return PyUnicode_FromStringAndSize(utf8.constData(), utf8.size());
    }
};

}  // namespace pybind11::detail
