#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// Small helpers that several tests share.
namespace testhelpers {

// The message of the failure of the given kind that the call raises, or "<no failure>".
template <typename Failure, typename Call> QString failureMessage(Call&& call)
{
    try {
        call();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}

// The events with every run of the repeated event shown once: a loop's or a sweep's run
// of samples in the middle reads as one "data".
inline QStringList outline(const QStringList& events, QLatin1String repeated = QLatin1String("data"))
{
    QStringList collapsed;
    for (const QString& event : events) {
        if (collapsed.isEmpty() || event != repeated || collapsed.last() != event) {
            collapsed << event;
        }
    }
    return collapsed;
}

}  // namespace testhelpers
