/*
 * Builds a row of four icon-only buttons that act on the IV curves, gives each a tooltip that also
 * becomes its accessible name, and tints their glyphs from the application palette. The
 * constructor calls updateTheme once so the buttons show glyphs from the start, and callers call
 * it again when the palette changes.
 */
#include "views/iv_curve/IVCurveUtilityView.h"

#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QApplication>
#include <QHBoxLayout>

// Each button starts with an empty icon and no text; the glyphs only appear when updateTheme runs
// at the end of the constructor.
IVCurveUtilityView::IVCurveUtilityView(QWidget* parent)
    : QGroupBox(parent), delete_button(new AutoSizeControlButton(QIcon(), QString(), this)),
      rename_button(new AutoSizeControlButton(QIcon(), QString(), this)),
      save_button(new AutoSizeControlButton(QIcon(), QString(), this)),
      load_button(new AutoSizeControlButton(QIcon(), QString(), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(delete_button);
    layout->addWidget(rename_button);
    layout->addWidget(save_button);
    layout->addWidget(load_button);

    setTips(tr("Select IV data to remove from the plot."), delete_button);
    setTips(tr("Change the label of a measurement."), rename_button);
    setTips(tr("Select IV data to save to file."), save_button);
    setTips(tr("Load curves saved from this tab (Ctrl+O on the plot)."), load_button);
    // Icon-only buttons: the tip is all a screen reader can say about them.
    for (AutoSizeControlButton* button : {delete_button, rename_button, save_button, load_button}) {
        // The accessible name is copied from toolTip(), so the setTips calls above must run before
        // this loop or the names would be empty.
        button->setAccessibleName(button->toolTip());
        button->setFocusPolicy(Qt::StrongFocus);
    }
    updateTheme();
}

void IVCurveUtilityView::updateTheme()
{
    // The colour comes from the application palette at call time, not the widget's own palette, so
    // a palette set with QApplication::setPalette is what the glyphs follow.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    delete_button->setIcon(icons::icon(QStringLiteral("mdi6.delete-forever"), colour));
    rename_button->setIcon(icons::icon(QStringLiteral("mdi6.rename-box"), colour));
    save_button->setIcon(icons::icon(QStringLiteral("mdi6.content-save"), colour));
    load_button->setIcon(icons::icon(QStringLiteral("mdi6.file-import"), colour));
}
