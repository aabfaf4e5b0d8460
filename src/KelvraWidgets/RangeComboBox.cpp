/*
 * Builds the list as "Autorange" followed by one label per entry of models::FULL_SCALE_CURRENTS.
 * models::fullScaleLabel words each label for the new or old ranges. The constructor starts with
 * the new list.
 */
#include "KelvraWidgets/RangeComboBox.h"

#include "models/data_models/ChannelScales.h"

RangeComboBox::RangeComboBox(QWidget* parent) : QComboBox(parent)
{
    setNewVersionRanges();
}

void RangeComboBox::fill(bool newRanges)
{
    clear();
    QStringList items{QStringLiteral("Autorange")};
    // Ranges are counted from 1, so each label's index in the box equals its range number.
    for (int range = 1; range <= static_cast<int>(models::FULL_SCALE_CURRENTS.size()); ++range) {
        items << models::fullScaleLabel(range, newRanges);
    }
    addItems(items);
}

void RangeComboBox::setNewVersionRanges()
{
    fill(true);
}

void RangeComboBox::setOldVersionRanges()
{
    fill(false);
}
