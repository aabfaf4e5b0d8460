#include "KelvraWidgets/RangeComboBox.h"

namespace {

const QString micro = QStringLiteral("\u03BC");

}  // namespace

RangeComboBox::RangeComboBox(QWidget* parent) : QComboBox(parent)
{
    setNewVersionRanges();
}

void RangeComboBox::setNewVersionRanges()
{
    clear();
    addItems({QStringLiteral("Autorange"), QStringLiteral("200 mA"), QStringLiteral("20 mA"),
              QStringLiteral("2000 ") + micro + QLatin1Char('A'), QStringLiteral("200 ") + micro + QLatin1Char('A'),
              QStringLiteral("20 ") + micro + QLatin1Char('A')});
}

void RangeComboBox::setOldVersionRanges()
{
    clear();
    addItems({QStringLiteral("Autorange"), QStringLiteral("150 mA"), QStringLiteral("20 mA"),
              QStringLiteral("2000 ") + micro + QLatin1Char('A'), QStringLiteral("200 ") + micro + QLatin1Char('A'),
              QStringLiteral("20 ") + micro + QLatin1Char('A')});
}
