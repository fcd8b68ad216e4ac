#pragma once

#include <QByteArray>

// How the window draws its web pages. Where the only OpenGL there is draws on the CPU (Mesa's
// llvmpipe in a virtual machine, on a remote or virtual display, or no OpenGL at all), pages are
// drawn with Qt's software renderer: the engine then composes them in software as it would for
// such a renderer anyway, and the start does not wait while the CPU compiles OpenGL shaders
// on the window's thread. Any real graphics card keeps OpenGL. A choice already made in the
// environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left as it is.
namespace Rendering {

// Chooses, once the application object exists and before the first web view is made.
void choose();

// Whether OpenGL with this renderer name draws on the CPU.
bool drawsOnTheCpu(const QByteArray &renderer);

// Whether the pages are drawn with the software renderer.
bool usesSoftware();

} // namespace Rendering
