#include "system/Rendering.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

// What the OpenGL driver calls its renderer, or nothing when there is no OpenGL.
QByteArray openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

} // namespace

bool Rendering::drawsOnTheCpu(const QByteArray &renderer)
{
    if (renderer.trimmed().isEmpty())
        return true; // no OpenGL to speak of
    const QByteArray name = renderer.toLower();
    // Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader, Windows' basic render driver.
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer",
                                 "basic render driver"}) {
        if (name.contains(software))
            return true;
    }
    return false;
}

void Rendering::choose()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (drawsOnTheCpu(openGlRenderer()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool Rendering::usesSoftware()
{
    // Qt keeps the software renderer as a scene graph backend of its own, whatever graphicsApi()
    // says; the engine asks the same way.
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    return backend == QLatin1String("software");
}
