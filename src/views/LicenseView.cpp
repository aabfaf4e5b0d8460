/*
 * Builds the read-only License dialog, with the given text in a text box above a right-aligned
 * Close button, at a starting size of 550 by 600.
 */
#include "views/LicenseView.h"

#include "KelvraWidgets/IconProvider.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

LicenseView::LicenseView(const QString& text, QWidget* parent)
    : QDialog(parent), license_box(new QTextEdit(this)), close_button(new QPushButton(tr("Close"), this))
{
    setObjectName(QStringLiteral("license_view"));
    setWindowTitle(tr("Kelvra Quillon License"));
    setWindowIcon(icons::programIcon());

    license_box->setReadOnly(true);
    license_box->setText(text);
    license_box->setAccessibleName(tr("License text"));
    close_button->setToolTip(tr("Close this window."));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(license_box);
    layout->addLayout(buttons);
    resize(550, 600);

    // close() only hides the dialog, so the same window and its text can be shown again without
    // rebuilding.
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
}
