// What the themes and icons cost at start-up: registering Open Sans, installing a theme
// (palette, style, stylesheet) and polishing a window under it, and drawing every glyph
// the program uses at tool-bar size with an empty pixmap cache.
//
// In the same run, the reference: Qt's own Fusion style with its standard palette and no
// style sheet, the look a program gets that brings no theme of its own, installed and
// polishing the same window. Ours and the reference take turns, run by run.
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/Themes.h"
#include "LoadAverage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmapCache>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QStringList listedGlyphs()
{
    QStringList glyphs;
    QFile list(QStringLiteral(QUILLON_SOURCE_DIR "/resources/icons.txt"));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                glyphs << QString(line).replace(QLatin1Char('/'), QLatin1Char('.'));
            }
        }
    }
    return glyphs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A window of a few dozen widgets, polished and laid out as a tab would be.
void polishWindow()
{
    QTabWidget tabs;
    for (int page = 0; page < 4; ++page) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        for (int row = 0; row < 8; ++row) {
            layout->addWidget(new QLabel(QStringLiteral("Label %1").arg(row)));
            layout->addWidget(new QDoubleSpinBox);
            layout->addWidget(new OutputLCD);
        }
        tabs.addTab(widget, QStringLiteral("Tab %1").arg(page));
    }
    (void)tabs.grab();
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printLoadAverage("before");

    QElapsedTimer timer;
    timer.start();
    // The font database reads the system's fonts once, whoever asks first.
    (void)QFontDatabase::families();
    const double database = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    addOpenSans();
    const double fonts = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    constexpr int runs = 15;
    std::vector<double> installs;
    std::vector<double> polishes;
    std::vector<double> glyphs;
    std::vector<double> stockInstalls;
    std::vector<double> stockPolishes;
    const QStringList names = listedGlyphs();
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        if (run % 2 == 0) {
            applyLightTheme(app);
        } else {
            applyDarkTheme(app);
        }
        installs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        polishWindow();
        polishes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        QPixmapCache::clear();
        timer.restart();
        for (const QString& name : names) {
            (void)icons::icon(name, Qt::black).pixmap(QSize(24, 24), 2.0);
        }
        glyphs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        app.setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        stockInstalls.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        polishWindow();
        stockPolishes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("system font database (once, paid by the first font use): %.2f ms\n", database);
    std::printf("Open Sans registration (once): %.2f ms\n", fonts);
    std::printf("theme installation, median of %d: %.2f ms; Fusion without style sheet: %.2f ms (%.1fx)\n", runs,
                median(installs), median(stockInstalls), median(installs) / median(stockInstalls));
    std::printf("polishing and drawing a 4-tab window of 96 widgets, median: %.2f ms; under Fusion without style "
                "sheet: %.2f ms (%.2fx)\n",
                median(polishes), median(stockPolishes), median(polishes) / median(stockPolishes));
    std::printf("all %lld listed glyphs at 24 px, 2x, cold cache, median: %.2f ms\n",
                static_cast<long long>(names.size()), median(glyphs));
    printLoadAverage("after");
    std::printf("themes install=%.2f ms stock-install=%.2f ms polish=%.2f ms stock-polish=%.2f ms ratio=%.2f\n",
                median(installs), median(stockInstalls), median(polishes), median(stockPolishes),
                median(polishes) / median(stockPolishes));
    return 0;
}
