#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <exception>

namespace util {

// What an error signal carries between threads: copied by value, never shared.
struct ErrorInfo {
    QString title;  // the failure's kind, or the dialog title for the program's own messages
    QString message;
    QStringList trace;  // empty for the program's own messages

    static ErrorInfo fromFailure(const std::exception& failure);
};

}  // namespace util

Q_DECLARE_METATYPE(util::ErrorInfo)
