/*
 * A QLineEdit carrying a trailing folder action, whose icon is rebuilt from the current palette.
 */
#include "KelvraWidgets/DirectoryLineEdit.h"

#include "KelvraWidgets/IconProvider.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>

namespace {

QIcon folderIcon()
{
    // The palette is read on each call, so updateTheme picks up the new ButtonText colour.
    return icons::icon(QStringLiteral("mdi6.folder"), QGuiApplication::palette().color(QPalette::ButtonText));
}

}  // namespace

DirectoryLineEdit::DirectoryLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent), open(addAction(folderIcon(), QLineEdit::TrailingPosition))
{
    setPlaceholderText(tr("Select a directory"));
}

void DirectoryLineEdit::updateTheme()
{
    open->setIcon(folderIcon());
}
