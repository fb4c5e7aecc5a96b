#pragma once

// What the host's waiting windows share: a small framed tool window above its owner,
// an information icon beside a text, centred on its owner (or on the screen when the
// owner is not shown).

#include <QFrame>

class QLabel;
class QVBoxLayout;

class TWaitPanel : public QFrame
{
public:
    explicit TWaitPanel(QWidget *owner);

protected:
    QLabel *textLabel() const { return m_label; }
    // The panel's layout: the icon and the text in its first row; a window that
    // needs more (a button) adds it below.
    QVBoxLayout *panelLayout() const { return m_layout; }
    // Fits the panel to its contents and centres it.
    void fitAndCentre();

private:
    QLabel *m_label;
    QVBoxLayout *m_layout;
};
