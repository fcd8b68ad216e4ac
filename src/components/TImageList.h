#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

// A list of equally sized images that other components take pictures from by index.
class TImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)

public:
    explicit TImageList(QObject *parent = nullptr);

    int Width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void setHeight(int height) { m_height = height; }

    int Count() const { return int(m_images.size()); }
    // Adds an image, scaled to the list's size; returns its index.
    int Add(const QPixmap &image);
    QPixmap Image(int index) const { return m_images.value(index); }

private:
    int m_width = 16;
    int m_height = 16;
    QList<QPixmap> m_images;
};
