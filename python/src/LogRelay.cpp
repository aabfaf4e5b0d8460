#include "LogRelay.h"

#include "Pybind.h"

#include <QLoggingCategory>

#include <utility>

namespace py = pybind11;

namespace pyquillon {

namespace {

// A script that never calls the module again must not make the queue grow for ever.
constexpr std::size_t maxQueued = 10000;

int pythonLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 10;
    case QtInfoMsg:
        return 20;
    case QtWarningMsg:
        return 30;
    case QtCriticalMsg:
    case QtFatalMsg:
        return 40;
    }
    return 30;
}

}  // namespace

std::mutex LogRelay::s_mutex;
std::deque<LogRelay::Record> LogRelay::s_records;
std::size_t LogRelay::s_dropped = 0;

void LogRelay::install()
{
    // Debug records are one or more per exchange: a script asks for them with
    // QT_LOGGING_RULES, which wins over this rule.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler(&LogRelay::handle);
}

void LogRelay::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const std::lock_guard lock(s_mutex);
    if (s_records.size() >= maxQueued) {
        s_records.pop_front();
        ++s_dropped;
    }
    s_records.push_back({type, QString::fromUtf8(context.category ? context.category : "default"), message});
}

void LogRelay::flush()
{
    std::deque<Record> records;
    std::size_t dropped = 0;
    {
        const std::lock_guard lock(s_mutex);
        if (s_records.empty() && s_dropped == 0) {
            return;
        }
        records.swap(s_records);
        dropped = std::exchange(s_dropped, 0);
    }
    const py::object logger = py::module_::import("logging").attr("getLogger")("quillon");
    if (dropped != 0) {
        logger.attr("warning")("%d older log records of the unit's libraries were dropped", dropped);
    }
    for (const Record& record : records) {
        logger.attr("log")(pythonLevel(record.type), "%s: %s", record.category.toStdString(),
                           record.message.toStdString());
    }
}

}  // namespace pyquillon
