#pragma once

#include <QRunnable>
#include <QSemaphore>

// A pool task that runs until the test releases the semaphore, so that whoever watches the
// pool sees a task at work (a measurement running) for exactly as long as the test wants.
class BlockingTask : public QRunnable {
public:
    explicit BlockingTask(QSemaphore& release) : m_release(release) {}
    void run() override { m_release.acquire(); }

private:
    QSemaphore& m_release;
};
