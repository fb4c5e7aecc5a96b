/*
 * Holds back a paste key or a drop whose text would not fit, before QLineEdit acts on it. Both
 * handlers pass the incoming text to refusedAsTooLong, which shows the message itself and answers
 * true when the event must stop there. The background colour lives in the palette, with no copy in
 * the class.
 */
#include "dialogs/edit.h"

#include "host/lib/msgbox.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>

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

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly() &&
        refusedAsTooLong(QGuiApplication::clipboard()->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasText() && !isReadOnly() && refusedAsTooLong(data->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

bool TEdit::refusedAsTooLong(const QString &inserted)
{
    // The selection is taken to be replaced, so its length comes off first: 8 characters with 3
    // selected, 6 pasted and a maxLength of 10 give 8 - 3 + 6 = 11, which is refused.
    const qsizetype after = text().size() - selectedText().size() + inserted.size();
    if (inserted.isEmpty() || after <= maxLength())
        return false;
    ymMsgBox(QStringLiteral("粘贴的文字有 %1 个字符，%2最多 %3 个字符，没有粘贴。")
                 .arg(inserted.size())
                 .arg(caption())
                 .arg(maxLength()),
             QStringLiteral("粘贴"), MsgBoxFlags::Warning);
    return true;
}

// The box as its label names it ("“备注”"), or "此框" without one.
QString TEdit::caption() const
{
    if (parentWidget()) {
        for (const QLabel *label : parentWidget()->findChildren<QLabel *>()) {
            if (label->buddy() != this)
                continue;
            QString text = label->text();
            text.remove(QLatin1Char('&')).remove(QChar(0xFF0A)); // the mnemonic, the ＊ mark
            return QStringLiteral("“%1”").arg(text.trimmed());
        }
    }
    return QStringLiteral("此框");
}

} // namespace ym::dlg
