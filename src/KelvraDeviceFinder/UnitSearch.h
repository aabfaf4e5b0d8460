#pragma once

#include "KelvraDeviceFinder/UnitMap.h"

#include <QObject>

#include <memory>

namespace finder {

class BackgroundSearch;
class KelvraDeviceFinder;

// Runs the finder's search on a thread of its own, so that whoever asked (the tool bar)
// keeps answering while serial ports are probed and the network window runs out. One
// search at a time: asking again while one runs does nothing. The result comes back as
// `finished` on the thread that owns this object.
class UnitSearch : public QObject {
    Q_OBJECT

public:
    // How long the destructor waits for a running search to end before letting it go: a
    // closing window should not wait for probes of units that do not answer.
    static constexpr int GIVE_UP_WAIT_MS = 1000;

    // The search works on its own copy of the finder.
    explicit UnitSearch(const KelvraDeviceFinder& finder, QObject* parent = nullptr);
    // Gives a running search up: it ends before its next probe.
    ~UnitSearch() override;

    // Starts a search; false, and nothing started, while one is under way.
    bool start();
    bool isRunning() const { return m_search != nullptr; }

signals:
    void finished(const finder::UnitMap& units);

private:
    void takeResult();

    const KelvraDeviceFinder& m_finder;
    std::unique_ptr<BackgroundSearch> m_search;
};

}  // namespace finder
