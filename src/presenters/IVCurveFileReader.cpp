/*
 * Reads one IV curve file per call to start() on a std::thread and hands the outcome back to the
 * reader's own thread as a queued call, which emits exactly one of loaded, failed or cancelled.
 * Each read gets its own stop flag, shared with the thread; cancel() sets it and the finished read
 * checks it once more before reporting curves.
 */
#include "presenters/IVCurveFileReader.h"

#include "util/Failures.h"
#include "util/LogTraceback.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace {
Q_LOGGING_CATEGORY(lcIVCurveFileReader, "presenters.IVCurveFileReader")
}  // namespace

IVCurveFileReader::IVCurveFileReader(QObject* parent) : QObject(parent) {}

IVCurveFileReader::~IVCurveFileReader()
{
    cancel();
    joinThread();
}

void IVCurveFileReader::joinThread()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool IVCurveFileReader::start(const QString& path)
{
    // m_reading is cleared only by the queued report, so it stays true until one of the three
    // signals is on its way.
    if (m_reading) {
        return false;
    }
    // The last read's thread has reported already: it is at its end, or past it.
    joinThread();
    m_reading = true;
    // A fresh flag per read, so a cancel aimed at an earlier read cannot stop this one; the thread
    // holds its own copy of the pointer.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, path, stop = m_stop] {
        // Reported back through the event loop of the reader's thread; the destructor joins
        // this thread first, so `this` outlives every report queued from here.
        const auto report = [this](auto&& deliver) {
            QMetaObject::invokeMethod(
                this,
                [this, deliver = std::forward<decltype(deliver)>(deliver)] {
                    // Cleared before the signal, so a slot reacting to it may call start() again
                    // at once.
                    m_reading = false;
                    deliver();
                },
                Qt::QueuedConnection);
        };
        try {
            QList<files::IVCurveFile::Curve> curves = files::IVCurveFile::read(path, stop.get());
            report([this, path, stop, curves = std::move(curves)] {
                // A cancel that came after the read had ended but before this report ran still
                // counts as a cancel.
                if (stop->load()) {
                    emit cancelled(path);
                } else {
                    emit loaded(path, curves);
                }
            });
        } catch (const files::IVCurveFile::Cancelled&) {
            report([this, path] { emit cancelled(path); });
        } catch (const util::Failure& failure) {
            util::logTraceback(lcIVCurveFileReader(), failure);
            report([this, path, message = failure.message()] { emit failed(path, message); });
        } catch (const std::exception& failure) {
            util::logTraceback(lcIVCurveFileReader(), failure);
            report([this, path, message = QString::fromLocal8Bit(failure.what())] { emit failed(path, message); });
        }
    });
    return true;
}

void IVCurveFileReader::cancel()
{
    // Null until the first start(), so cancelling before any read does nothing.
    if (m_stop) {
        m_stop->store(true);
    }
}
