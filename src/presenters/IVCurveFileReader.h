#pragma once

#include "KelvraFileFunctions/IVCurveFile.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Reads a file of IV curves (files::IVCurveFile::read) on a thread of its own, so that a large or
// malformed file never holds up the window: the result comes back as a signal on the
// reader's thread. One file at a time.
//
// Lives on the GUI thread. Destroying the reader cancels a read in progress and waits for
// its thread, which stops within a few milliseconds of the request.
class IVCurveFileReader : public QObject {
    Q_OBJECT

public:
    explicit IVCurveFileReader(QObject* parent = nullptr);
    ~IVCurveFileReader() override;
    IVCurveFileReader(const IVCurveFileReader&) = delete;
    IVCurveFileReader& operator=(const IVCurveFileReader&) = delete;

    // Starts reading `path`; false (and nothing started) while another read is running.
    bool start(const QString& path);
    // Ends the running read early; it reports `cancelled`, never its curves.
    void cancel();
    bool isReading() const { return m_reading; }

signals:
    // Exactly one of these per started read.
    void loaded(const QString& path, const QList<files::IVCurveFile::Curve>& curves);
    void failed(const QString& path, const QString& message);
    void cancelled(const QString& path);

private:
    void joinThread();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_reading = false;
};
