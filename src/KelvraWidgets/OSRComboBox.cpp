#include "KelvraWidgets/OSRComboBox.h"

OSRComboBox::OSRComboBox(QWidget* parent) : QComboBox(parent)
{
    addItems({QStringLiteral("128"), QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024"),
              QStringLiteral("2048"), QStringLiteral("4096"), QStringLiteral("8192"), QStringLiteral("16384"),
              QStringLiteral("32768")});
    setCurrentIndex(5);
}
