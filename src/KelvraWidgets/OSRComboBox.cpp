/*
 * Lists each rate in models::SAMPLING_RATES as its decimal text, one item per rate, then selects
 * index 5.
 */
#include "KelvraWidgets/OSRComboBox.h"

#include "models/data_models/ChannelScales.h"

OSRComboBox::OSRComboBox(QWidget* parent) : QComboBox(parent)
{
    for (const int samples : models::SAMPLING_RATES) {
        addItem(QString::number(samples));
    }
    setCurrentIndex(5);
}
