#pragma once

#include "support/TestHelpers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

// Receives the signals of a task's signal object on this thread, as a presenter does: by
// queued connection when the task runs on a pool thread, every payload a copy. Each signal
// is recorded under a short name, in the order of arrival, with its arguments.
class SignalRecorder : public QObject {
public:
    template <typename Sender, typename... Args>
    void record(const Sender* sender, void (Sender::*signal)(Args...), const QString& name)
    {
        connect(sender, signal, this, [this, name](Args... args) {
            m_arguments[name] << QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...};
            events << name;
            if (const auto action = m_actions.constFind(name); action != m_actions.constEnd()) {
                (*action)(m_arguments.value(name).size());
            }
        });
    }

    // Runs `action` with the count so far after every arrival of the named signal.
    void onEach(const QString& name, std::function<void(qsizetype)> action) { m_actions[name] = std::move(action); }

    // The first argument of every arrival of the named signal.
    template <typename T> QList<T> values(const QString& name) const
    {
        QList<T> result;
        for (const QVariantList& arguments : m_arguments.value(name)) {
            result << arguments.value(0).template value<T>();
        }
        return result;
    }

    bool finished() const { return events.contains(QStringLiteral("finished")); }
    // The events without the run of samples in the middle: "data" once for any number.
    QStringList outline() const { return testhelpers::outline(events); }

    QStringList events;

private:
    QHash<QString, QList<QVariantList>> m_arguments;
    QHash<QString, std::function<void(qsizetype)>> m_actions;
};
