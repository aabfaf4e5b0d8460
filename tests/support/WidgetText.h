#pragma once

// What a widget offers, as text.

#include <QComboBox>
#include <QStringList>

namespace widgettext {

// The texts of a list's entries, in order.
inline QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

}  // namespace widgettext
