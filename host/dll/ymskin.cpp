#include "host/dll/ymskin.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace {

QPalette hostPalette()
{
    // A calm light scheme: blue-grey surfaces, white fields, a clear blue selection.
    const QColor window(0xF3, 0xF6, 0xFA);
    const QColor text(0x1F, 0x29, 0x33);
    const QColor button(0xE6, 0xEC, 0xF3);
    const QColor highlight(0x2F, 0x6F, 0xB3);
    const QColor disabledText(0x9A, 0xA5, 0xB1);

    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF3, 0xF8));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE6));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x96, 0xA3));
    p.setColor(QPalette::Link, QColor(0x1F, 0x5F, 0xAE));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xB8, 0xC4, 0xD2));
    return p;
}

QFont hostFont(const QFont &base)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")});
    font.setPointSize(9);
    return font;
}

} // namespace

extern "C" void YM_HOSTCALL SkinDialogForm(QWidget *form, int /*option: one look for now*/)
{
    if (form == nullptr)
        return;
    // Children inherit both, except for the roles a form has set on a control
    // itself (such as the grey of read-only fields).
    form->setFont(hostFont(form->font()));
    form->setPalette(hostPalette());
}
