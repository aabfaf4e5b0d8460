/*
 * Builds a modal dialog that lists curves by label, each with a chart icon in its colour, and
 * returns the labels the user picks. The constructor lays out the list and buttons, names the
 * accept button after the window type, then fills the list through updatePlotList, which can be
 * called again to refill it. Pressing the accept button collects the selected rows in list order
 * and emits them as selected_items. When nothing is selected it emits message_signal instead and
 * leaves the dialog open.
 */
#include "views/iv_curve/IVCurveSelectionView.h"

#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString typeName(int window_type)
{
    // Any value other than Delete or Rename, including one outside the enum, falls to "Save".
    switch (window_type) {
    case IVCurveSelectionView::Delete:
        return IVCurveSelectionView::tr("Delete");
    case IVCurveSelectionView::Rename:
        return IVCurveSelectionView::tr("Rename");
    default:
        return IVCurveSelectionView::tr("Save");
    }
}

}  // namespace

IVCurveSelectionView::IVCurveSelectionView(QWidget* parent, const IVCurveList& curves, int window_type)
    : QDialog(parent), list_widget(new QListWidget(this)), select_all_button(new QPushButton(tr("Select All"), this)),
      accept_button(new QPushButton(typeName(window_type), this)), cancel_button(new QPushButton(tr("Cancel"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowIcon(icons::programIcon());
    // Rename is the only single-choice type. For example, it gives the title "Select Measurement
    // to Rename", single selection and a hidden Select All button.
    const bool single = window_type == Rename;
    setWindowTitle((single ? tr("Select Measurement to ") : tr("Select Measurements to ")) + typeName(window_type));

    list_widget->setAlternatingRowColors(true);
    // In MultiSelection a plain click toggles a row without clearing the others, so no modifier
    // keys are needed to pick several curves.
    list_widget->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::MultiSelection);
    list_widget->setAccessibleName(single ? tr("Measurement") : tr("Measurements"));
    list_widget->setAccessibleDescription(windowTitle());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select_all_button);
    buttons->addWidget(accept_button);
    buttons->addWidget(cancel_button);
    // Only one curve can be renamed at a time.
    select_all_button->setVisible(!single);
    accept_button->setDefault(true);
    setTips(tr("Select every measurement in the list."), select_all_button);
    for (QPushButton* button : {select_all_button, accept_button, cancel_button}) {
        button->setAccessibleName(button->text());
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_widget);
    layout->addLayout(buttons);

    connect(select_all_button, &QPushButton::clicked, this, &IVCurveSelectionView::selectAll);
    connect(accept_button, &QPushButton::clicked, this, &IVCurveSelectionView::acceptSelection);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    // The list is filled only after the widgets and connections exist.
    updatePlotList(curves);
}

void IVCurveSelectionView::updatePlotList(const IVCurveList& curves)
{
    list_widget->clear();
    for (const IVCurveListEntry& entry : curves) {
        auto* item =
            new QListWidgetItem(icons::icon(QStringLiteral("mdi6.chart-timeline-variant"), entry.colour), entry.label);
        // The list scrolls sideways for a label wider than itself; the tip wraps it.
        const QString tip = entry.label.size() > CustomisableLegend::TIP_LENGTH
                                ? entry.label.left(CustomisableLegend::TIP_LENGTH) + QChar(0x2026)
                                : entry.label;
        item->setToolTip(QStringLiteral("<p>") + tip.toHtmlEscaped() + QStringLiteral("</p>"));
        list_widget->addItem(item);
    }
    if (list_widget->count() > 0) {
        // NoUpdate moves the current row without selecting it, so the dialog opens with nothing
        // selected.
        list_widget->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
}

void IVCurveSelectionView::selectAll()
{
    list_widget->selectAll();
}

void IVCurveSelectionView::acceptSelection()
{
    QStringList labels;
    for (int row = 0; row < list_widget->count(); ++row) {
        if (list_widget->item(row)->isSelected()) {
            labels << list_widget->item(row)->text();
        }
    }
    // The dialog stays open here, so the user can pick a curve and try again.
    if (labels.isEmpty()) {
        emit message_signal(tr("No measurement selected."));
        return;
    }
    accept();
    emit selected_items(labels);
}
