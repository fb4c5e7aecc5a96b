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
};

} // namespace ym::dlg
