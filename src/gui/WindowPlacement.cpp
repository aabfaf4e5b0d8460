/*
 * Decides where a window reopens: it picks the screen that a rectangle overlaps by the largest
 * area, cuts the size to that screen without going below the minimum, then moves the rectangle
 * along each axis just far enough to lie on that screen.
 */
#include "gui/WindowPlacement.h"

#include <algorithm>

namespace {

long long overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // The product is taken in long long because two large sides, such as 50000 by 50000, multiply
    // past the range of int.
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// The screen that shows most of `window`, or none.
const QRect* bestScreen(const QRect& window, const QList<QRect>& screens)
{
    const QRect* best = nullptr;
    long long bestArea = 0;
    for (const QRect& screen : screens) {
        const long long area = overlapArea(window, screen);
        // The comparison is strictly greater, so on a tie the earlier screen stays. A zero overlap
        // never wins, so a window that overlaps no screen gives null.
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

int fittedStart(int start, int length, int screenStart, int screenLength)
{
    // This is the latest start that still ends on the screen. For a screen at 0 with length 1920
    // and a window length of 800, last is 1120, so a start of 1500 clamps to 1120. When the length
    // exceeds the screen, last is screenStart and the start is pinned there.
    const int last = std::max(screenStart, screenStart + screenLength - length);
    return std::clamp(start, screenStart, last);
}

QRect fitted(const QRect& window, const QRect& screen, const QSize& minimum)
{
    // The minimum wins over the screen, so a screen smaller than the minimum still gets the
    // minimum size.
    const int width = std::max(std::min(window.width(), screen.width()), minimum.width());
    const int height = std::max(std::min(window.height(), screen.height()), minimum.height());
    return {fittedStart(window.x(), width, screen.x(), screen.width()),
            fittedStart(window.y(), height, screen.y(), screen.height()), width, height};
}

}  // namespace

QRect placeWindow(const QRect& stored, const QList<QRect>& screens, const QRect& fallback, const QSize& minimum)
{
    if (screens.isEmpty()) {
        return stored.isValid() ? QRect(stored.topLeft(), stored.size().expandedTo(minimum)) : fallback;
    }
    if (stored.isValid()) {
        if (const QRect* screen = bestScreen(stored, screens)) {
            return fitted(stored, *screen, minimum);
        }
    }
    const QRect* screen = bestScreen(fallback, screens);
    // A fallback that lies on no screen is fitted to the first screen.
    return fitted(fallback, screen != nullptr ? *screen : screens.constFirst(), minimum);
}
