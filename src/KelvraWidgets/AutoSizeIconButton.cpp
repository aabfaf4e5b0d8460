/*
 * An IconButton that checks its scale before anything else is set up, then attaches an
 * IconSizeFollower with that scale.
 */
#include "KelvraWidgets/AutoSizeIconButton.h"

#include "KelvraWidgets/IconSizeFollower.h"
#include "util/Failures.h"

namespace {

double validScale(double scale)
{
    // A negated range test, so NaN, which fails both comparisons, is refused as well; 0 and 1
    // themselves pass.
    if (!(scale >= 0.0 && scale <= 1.0)) {
        throw util::BadArgument(QStringLiteral("Scale must be a float between 0 and 1."));
    }
    return scale;
}

}  // namespace

AutoSizeIconButton::AutoSizeIconButton(const QIcon& icon, double scale, QWidget* parent)
    : IconButton(icon, 15, parent), m_scale(validScale(scale))
{
    new IconSizeFollower(this, m_scale);
}
