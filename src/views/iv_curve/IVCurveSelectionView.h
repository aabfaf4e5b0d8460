#pragma once

#include "views/iv_curve/IVCurveListEntry.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The dialog in which the user picks curves to delete (window type 0), save (1) or rename
// (2, one curve only). It deletes itself when closed.
class IVCurveSelectionView : public QDialog {
    Q_OBJECT

public:
    enum WindowType { Delete = 0, Save = 1, Rename = 2 };

    IVCurveSelectionView(QWidget* parent, const IVCurveList& curves, int window_type = Save);

    // Empties the list and fills it from the curves, in their order.
    void updatePlotList(const IVCurveList& curves);
    void selectAll();

    QListWidget* const list_widget;
    QPushButton* const select_all_button;
    QPushButton* const accept_button;
    QPushButton* const cancel_button;

signals:
    void message_signal(const QString& text);
    // The labels of the chosen curves, in list order.
    void selected_items(const QStringList& labels);

private:
    void acceptSelection();
};
