/*
 * Sets up a fixed-width readout with flat segments and a full-size decimal point, lets it grow
 * both ways, then shows the given text.
 */
#include "KelvraWidgets/OutputLCD.h"

OutputLCD::OutputLCD(const QString& value, QWidget* parent) : QLCDNumber(DIGIT_POSITIONS, parent)
{
    setSegmentStyle(QLCDNumber::Flat);
    setSmallDecimalPoint(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    display(value);
}
