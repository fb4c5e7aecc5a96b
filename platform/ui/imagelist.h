#pragma once

// TImageList: a component holding pictures of one size, addressed by index the way
// tool bars, menus and trees name them (an action's image index). It owns no
// widget; whoever shows a picture asks for it by index.

#include <ymplatform_export.h>

#include <QIcon>
#include <QObject>
#include <QSize>

#include <vector>

namespace ym::ui {

class YMPLATFORM_EXPORT TImageList final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int Count READ Count)

public:
    TImageList(QObject *owner, const QString &name, QSize size);

    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    QSize Size() const { return m_size; }

    int Count() const { return int(m_images.size()); }
    // Appends a picture; answers its index.
    int Add(const QIcon &image);
    // The picture at the index; a null icon for an index outside the list.
    QIcon Image(int index) const;

private:
    QSize m_size;
    std::vector<QIcon> m_images;
};

} // namespace ym::ui
