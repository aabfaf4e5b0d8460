#pragma once

#include <QList>
#include <QString>

class QWidget;

// Gives every widget `tip` as both tool tip and status tip, so the same text shows on hover
// and in the status bar. Null widgets are skipped.
void setTips(const QString& tip, const QList<QWidget*>& widgets);

template <typename... Widgets> void setTips(const QString& tip, Widgets*... widgets)
{
    setTips(tip, QList<QWidget*>{widgets...});
}
