/*
 * A QFrame drawn as a vertical line, with no other settings.
 */
#include "views/SBSeparator.h"

SBSeparator::SBSeparator(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::VLine);
}
