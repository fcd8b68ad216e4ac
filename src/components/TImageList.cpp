#include "components/TImageList.h"

TImageList::TImageList(QObject *parent)
    : QObject(parent)
{
}

int TImageList::Add(const QPixmap &image)
{
    m_images.append(image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}
