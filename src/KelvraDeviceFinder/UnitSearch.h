#pragma once

#include "KelvraDeviceFinder/UnitMap.h"

#include <QObject>

#include <memory>

class QThread;

namespace finder {

class KelvraDeviceFinder;

// Runs the finder's search on a worker thread, so that whoever asked (the tool bar) keeps
// answering while serial ports are probed and the network window runs out. One search at
// a time: asking again while one runs does nothing. The result comes back as `finished`
// on the thread that owns this object.
class UnitSearch : public QObject {
    Q_OBJECT

public:
    // The finder must outlive this object.
    explicit UnitSearch(const KelvraDeviceFinder& finder, QObject* parent = nullptr);
    // Waits for a running search: it is bounded by the finder's time-outs.
    ~UnitSearch() override;

    // Starts a search; false, and nothing started, while one is under way.
    bool start();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void finished(const finder::UnitMap& units);

private:
    void takeResult();

    const KelvraDeviceFinder& m_finder;
    std::unique_ptr<QThread> m_thread;
    // Written by the worker only; read once it has ended.
    UnitMap m_result;
};

}  // namespace finder
