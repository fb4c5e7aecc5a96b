#pragma once

// TEdit: the dialogs' single-line text box. A QLineEdit that publishes the
// properties the read-only view mode sets by name: "ReadOnly" and "Color" (the
// background of the text field).

#include <QColor>
#include <QLineEdit>

namespace ym::dlg {

class TEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TEdit(QWidget *parent = nullptr);

    QColor Color() const;
    void SetColor(const QColor &color);

protected:
    // A paste or a drop that would leave more text than the box takes (its
    // maxLength) goes in not at all, with a short message naming the limit, rather
    // than cut to fit without a word.
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool refusedAsTooLong(const QString &inserted);
    QString caption() const;
};

} // namespace ym::dlg
