/*
 * Lays out the IV measurement tab and forwards theme, board-type and enable calls to the child
 * views. The load button is routed to the plot's load action. Every file and label prompt goes
 * through the injected FileDialogs object, and the save and open prompts share one filter list.
 */
#include "views/iv_curve/IVCurveView.h"

#include "KelvraWidgets/AutoSizeControlButton.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"

#include <QAction>
#include <QGridLayout>

namespace {

// Two file-dialog filters joined by ";;", the separator Qt uses between filters in one string.
QString fileFilters()
{
    return IVCurveView::tr("CSV (Comma delimited) (*.csv)") + QStringLiteral(";;") +
           IVCurveView::tr("Text (Tab delimited) (*.txt)");
}

}  // namespace

IVCurveView::IVCurveView(QWidget* parent, std::shared_ptr<FileDialogs> dialogs)
    : QGroupBox(parent), iv_curve_control(new IVCurveControlView(this)), iv_curve_plot(new IVCurvePlotView(this)),
      m_dialogs(std::move(dialogs))
{
    // Column 0 has stretch 0 and column 1 has stretch 1, so the controls keep their preferred
    // width and the plot takes all the extra width. AlignTop pins the controls to the top instead
    // of centring them.
    auto* layout = new QGridLayout(this);
    layout->addWidget(iv_curve_control, 0, 0, Qt::AlignTop);
    layout->addWidget(iv_curve_plot, 0, 1);
    layout->setColumnStretch(0, 0);
    layout->setColumnStretch(1, 1);
    // Loading is one action wherever it is asked for: the button beside the curve buttons,
    // the plot menu and its key.
    connect(iv_curve_control->utility_view->load_button, &QAbstractButton::clicked, iv_curve_plot->load_curves_action,
            &QAction::trigger);
    // A disabled parent disables all its children. enableUI toggles the two children separately,
    // so its effect only shows once this box itself has been enabled.
    setEnabled(false);
}

void IVCurveView::updateTheme(const QString& theme)
{
    iv_curve_plot->setPlotColours(theme);
    iv_curve_control->utility_view->updateTheme();
}

void IVCurveView::setBoardType(const QString& board_type)
{
    iv_curve_control->setting_view->setBoardType(board_type);
}

void IVCurveView::enableUI(bool enabled)
{
    iv_curve_control->setEnabled(enabled);
    iv_curve_plot->setEnabled(enabled);
}

QString IVCurveView::getSaveFileName(const QString& start_path)
{
    const FileDialogs::SaveChoice choice =
        m_dialogs->saveFile(this, tr("Save Selected IV Curves"), start_path, fileFilters());
    return FileDialogs::withFilterExtension(choice.path, choice.filter);
}

QString IVCurveView::getOpenFileName(const QString& start_path)
{
    // Only the open prompt adds "All files (*)" after the two filters, so a file with another
    // extension can still be picked.
    return m_dialogs->openFile(this, tr("Load IV Curves"), start_path,
                               fileFilters() + QStringLiteral(";;") + tr("All files (*)"));
}

QString IVCurveView::getNewLabel(const QString& current_label)
{
    return m_dialogs->textInput(this, tr("Enter New Measurement Label"), tr("New label:"), current_label);
}
