#pragma once

#include <QSplashScreen>

class QProgressBar;

// The start-up image with a progress bar laid over its bottom edge.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    explicit SplashScreen(int steps);

    void advance();
    int progress() const;

private:
    QProgressBar* m_progress;
};
