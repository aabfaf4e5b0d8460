/*
 * Builds the plot controls: a data-point count over a row of four buttons for pause, grid, save
 * and clear. Each button's tip is also its accessible name; the pause button's tip follows its
 * checked state through showPauseState. The buttons start with glyphs in the icon provider's
 * default colour, and updateTheme redraws all four in the palette's button-text colour, choosing
 * each checkable button's glyph by its state.
 */
#include "views/data_plot/PlotControlView.h"

#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/CheckableControlButton.h"
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace {

// Kept as constants because the constructor and updateTheme must draw the same glyphs.
const QString saveGlyph = QStringLiteral("mdi6.content-save");
const QString clearGlyph = QStringLiteral("mdi6.delete-forever");

void nameAfterTip(QWidget* widget, const QString& tip)
{
    setTips(tip, widget);
    widget->setAccessibleName(tip);
}

}  // namespace

PlotControlView::PlotControlView(QWidget* parent)
    : QGroupBox(parent), data_points_label(new QLabel(tr("Data Points:"), this)),
      data_points_box(new BoundedSpinBox(this)),
      play_pause_button(new CheckableControlButton(QStringLiteral("mdi6.pause"), QStringLiteral("mdi6.play"), this)),
      grid_button(new CheckableControlButton(QStringLiteral("mdi6.grid-off"), QStringLiteral("mdi6.grid"), this)),
      save_button(new AutoSizeControlButton(icons::icon(saveGlyph), {}, this)),
      clear_button(new AutoSizeControlButton(icons::icon(clearGlyph), {}, this))
{
    setAccessibleName(tr("Plot Controls"));

    data_points_box->setRange(MIN_DATA_POINTS, MAX_DATA_POINTS);
    data_points_box->setValue(DEFAULT_DATA_POINTS);
    // Without keyboard tracking, a typed count takes effect only on Enter or when focus leaves,
    // not on each keystroke.
    data_points_box->setKeyboardTracking(false);
    setTips(tr("Set the number of data points to display in the plots."), data_points_label, data_points_box);
    data_points_box->setAccessibleName(data_points_label->text());
    data_points_label->setBuddy(data_points_box);

    play_pause_button->setChecked(false);
    // setChecked(false) on an unchecked button emits nothing, and the connection is made after it,
    // so the first tip is set directly.
    showPauseState(false);
    connect(play_pause_button, &QAbstractButton::toggled, this, &PlotControlView::showPauseState);

    // The grid button starts checked.
    grid_button->setChecked(true);
    nameAfterTip(grid_button, tr("Toggle the grid on the plot."));
    nameAfterTip(save_button, tr("Save data displayed in the plots to file."));
    nameAfterTip(clear_button, tr("Clear the data from the plots."));

    auto* buttons = new QHBoxLayout;
    for (QWidget* button : {static_cast<QWidget*>(play_pause_button), static_cast<QWidget*>(grid_button),
                            static_cast<QWidget*>(save_button), static_cast<QWidget*>(clear_button)}) {
        // Tool buttons take focus only by Tab; that is enough, and a click should not move it.
        button->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(button);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(data_points_label, 0, 0);
    layout->addWidget(data_points_box, 0, 1);
    // The second column stretches, so the spin box takes the spare width.
    layout->setColumnStretch(1, 1);
    // The button row spans both grid columns.
    layout->addLayout(buttons, 1, 0, 1, 2);
}

void PlotControlView::showPauseState(bool paused)
{
    // Checked means paused, so the tip offers the opposite action.
    nameAfterTip(play_pause_button, paused ? tr("Resume updating the plot.") : tr("Pause updating the plot."));
}

void PlotControlView::updateTheme()
{
    const QColor tint = QGuiApplication::palette().color(QPalette::ButtonText);
    // The checked state picks the glyph: trueIcon when checked, falseIcon when not.
    play_pause_button->setIcon(icons::icon(
        play_pause_button->isChecked() ? play_pause_button->trueIcon() : play_pause_button->falseIcon(), tint));
    grid_button->setIcon(
        icons::icon(grid_button->isChecked() ? grid_button->trueIcon() : grid_button->falseIcon(), tint));
    save_button->setIcon(icons::icon(saveGlyph, tint));
    clear_button->setIcon(icons::icon(clearGlyph, tint));
}
