#pragma once

#include <QList>
#include <QRect>

// Where the main window reopens, given what the settings store says. The store may hold
// anything (another machine's screens, a monitor since unplugged, a hand-edited file): a
// window far larger than any screen takes many seconds to lay out, and one placed off every
// screen cannot be seen or reached.
//
// `stored` is the window's stored position and size; `screens` the available geometry of
// each screen (without task bars); `fallback` the centred default; `minimum` the window's
// minimum size, which no placement goes below. The stored rectangle is kept when it fits.
// Otherwise, on the screen it overlaps most, its size is cut to the screen's and it is moved
// just far enough to lie on that screen (its top left corner on it, when even the minimum
// size is larger than the screen). When it overlaps no screen at all, or its size is empty,
// the fallback (likewise fitted to the screen it lies on) is used.
QRect placeWindow(const QRect& stored, const QList<QRect>& screens, const QRect& fallback, const QSize& minimum);
