/*
 * Keeps the text box's background colour in the Base role of its own palette, leaving the other
 * roles unchanged.
 */
#include "dialogs/edit.h"

namespace ym::dlg {

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{}

QColor TEdit::Color() const
{
    return palette().color(QPalette::Base);
}

void TEdit::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

} // namespace ym::dlg
