/*
 * Keeps icons in a vector that only grows, so an index answered by Add stays good for the list's
 * lifetime.
 */
#include "platform/ui/imagelist.h"

namespace ym::ui {

TImageList::TImageList(QObject *owner, const QString &name, QSize size)
    : QObject(owner)
    , m_size(size)
{
    setObjectName(name);
}

int TImageList::Add(const QIcon &image)
{
    m_images.push_back(image);
    return Count() - 1;
}

QIcon TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? m_images[std::size_t(index)] : QIcon();
}

} // namespace ym::ui
