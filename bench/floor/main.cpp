// The engine's floor: five web views in a tab widget, loading the five start pages, and nothing
// else. The benchmarks hold Tavimora against it. It draws its pages as Tavimora does (software
// where OpenGL would draw on the CPU), so that the two differ only in what the program adds.
//
//   tavimora-floor                 five views on the engine's in-memory profile
//   tavimora-floor --persistent    the same on a profile kept on disk (for a second start)
//   tavimora-floor --only-first    only the view of the tab in front: the page alone
//   tavimora-floor --view-size=WxH the window sized so that each view is W×H pixels (the engine's
//                                  compositor costs more at some sizes than at others, so a
//                                  comparison of drawing costs wants the same size on both sides)
#include "system/Rendering.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Rendering::choose();
    const QStringList arguments = app.arguments();
    QWebEngineProfile *profile = arguments.contains(QStringLiteral("--persistent"))
        ? new QWebEngineProfile(QStringLiteral("floor"), &app)
        : QWebEngineProfile::defaultProfile();
    const int count = arguments.contains(QStringLiteral("--only-first")) ? 1 : 5;

    QTabWidget tabs;
    const char *pages[] = {
        "http://tavimora.zorvane.com/?from=soft",
        "http://www.zorvane.com/ogame_list/0_1.html?from=soft",
        "http://zorvane.com/url/g.htm",
        "http://www.baidu.com/s?wd=zorvane.com",
        "http://www.so.com/s?q=zorvane.com",
    };
    for (int i = 0; i < count; ++i) {
        auto *view = new QWebEngineView(profile, &tabs);
        view->load(QUrl(QString::fromLatin1(pages[i])));
        tabs.addTab(view, QString::fromLatin1(pages[i]));
    }
    tabs.resize(910, 665);
    tabs.show();
    static const QRegularExpression viewSize(QStringLiteral("^--view-size=(\\d+)x(\\d+)$"));
    for (const QString &argument : arguments) {
        const QRegularExpressionMatch m = viewSize.match(argument);
        if (!m.hasMatch())
            continue;
        // The views are laid out once the window is shown: the window grows by what they lack.
        const QSize wanted(m.captured(1).toInt(), m.captured(2).toInt());
        QTimer::singleShot(0, &tabs, [&tabs, wanted] {
            tabs.resize(tabs.size() + wanted - tabs.currentWidget()->size());
        });
    }
    return app.exec();
}
