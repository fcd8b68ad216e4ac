#include "components/HiddenGeometry.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

void HiddenGeometry::settle(QWidget *root)
{
    // In the look it will be shown in (a style sheet changes frames and margins).
    root->ensurePolished();
    if (QLayout *layout = root->layout())
        layout->activate();
    // What Qt itself sends a widget as it is first shown.
    if (root->testAttribute(Qt::WA_PendingResizeEvent)) {
        root->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(root->size(), QSize());
        QCoreApplication::sendEvent(root, &resized);
    }
    // Read after the resize: the widget's layout has just placed its children.
    const QObjectList children = root->children();
    for (QObject *child : children) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            settle(static_cast<QWidget *>(child));
    }
}
