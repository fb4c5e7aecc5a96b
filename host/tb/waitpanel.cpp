/*
 * Builds the common look of the waiting windows: a bordered panel whose vertical layout starts
 * with a row of icon and text. The constructor neither sizes nor places it, so a derived window
 * calls fitAndCentre once its text and extra widgets are in, and again after changing the text.
 */
#include "host/tb/waitpanel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TWaitPanel::TWaitPanel(QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_label(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xFC));
    p.setColor(QPalette::WindowText, QColor(0x20, 0x2A, 0x36));
    // The frame's line.
    p.setColor(QPalette::Light, QColor(0x6A, 0x8C, 0xB4));
    p.setColor(QPalette::Dark, QColor(0x6A, 0x8C, 0xB4));
    p.setColor(QPalette::Mid, QColor(0x6A, 0x8C, 0xB4));
    setPalette(p);

    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    m_label->setObjectName(QStringLiteral("lblText"));
    m_label->setWordWrap(true);
    // A wrapping label can shrink to a narrow column; this keeps the lines readable.
    m_label->setMinimumWidth(240);

    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    m_layout->setContentsMargins(18, 16, 22, 16);
    m_layout->addLayout(row);
}

void TWaitPanel::fitAndCentre()
{
    // Resizing comes first because the move below uses the panel's final size.
    adjustSize();
    QRect area;
    if (const QWidget *owner = parentWidget(); owner != nullptr && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With an area of 1920 x 1040 at the origin and a panel of 300 x 100, (959, 519) less (149,
    // 49) puts the corner at (810, 470). With neither owner nor screen the area stays invalid and
    // the panel is not moved.
    if (area.isValid())
        move(area.center() - rect().center());
}
