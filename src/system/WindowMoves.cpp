#include "system/WindowMoves.h"

#include <QGuiApplication>

bool WindowMoves::byWindowSystem()
{
    return QGuiApplication::platformName() != QLatin1String("xcb");
}
