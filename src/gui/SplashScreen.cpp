/*
 * Shows the start-up image with a progress bar counting from zero to the given number of steps;
 * each advance() moves it one step and processes pending events so the splash repaints during
 * start-up work.
 */
#include "gui/SplashScreen.h"

#include <QApplication>
#include <QProgressBar>

SplashScreen::SplashScreen(int steps)
    : QSplashScreen(QPixmap(QStringLiteral(":/kelvra-logo-tagline"))), m_progress(new QProgressBar(this))
{
    m_progress->setRange(0, steps);
    m_progress->setValue(0);
    m_progress->setAlignment(Qt::AlignCenter);
    // The stylesheet fixes the bar's width; place it once it has been polished.
    m_progress->ensurePolished();
    const QSize bar = m_progress->sizeHint().expandedTo(QSize(m_progress->minimumWidth(), 0));
    // The bar sits centred on the image's bottom edge and is never wider than the image.
    const int width = qMin(bar.width(), this->width());
    m_progress->setGeometry((this->width() - width) / 2, height() - bar.height(), width, bar.height());
}

void SplashScreen::advance()
{
    m_progress->setValue(m_progress->value() + 1);
    QApplication::processEvents();
}

int SplashScreen::progress() const
{
    return m_progress->value();
}
