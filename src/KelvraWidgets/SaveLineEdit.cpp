/*
 * Sets a placeholder, a tooltip naming the nine refused characters, and a validator owned by the
 * field. The validator's pattern accepts any run of other characters, including none.
 */
#include "KelvraWidgets/SaveLineEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

SaveLineEdit::SaveLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setPlaceholderText(tr("Enter file name"));
    setToolTip(tr("Cannot contain any of the following:") + QLatin1Char('\n') + QStringLiteral("\\ / : * ? \" < > |"));
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\/:*?\"<>|]*")), this));
}
