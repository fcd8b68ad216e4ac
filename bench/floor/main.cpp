// The engine's floor: five web views in a tab widget, loading the five start pages, and nothing
// else. The benchmarks hold Tavimora against it.
#include <QApplication>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTabWidget tabs;
    const char *pages[] = {
        "http://tavimora.zorvane.com/?from=soft",
        "http://www.zorvane.com/ogame_list/0_1.html?from=soft",
        "http://zorvane.com/url/g.htm",
        "http://www.baidu.com/s?wd=zorvane.com",
        "http://www.so.com/s?q=zorvane.com",
    };
    for (const char *page : pages) {
        auto *view = new QWebEngineView(&tabs);
        view->load(QUrl(QString::fromLatin1(page)));
        tabs.addTab(view, QString::fromLatin1(page));
    }
    tabs.resize(910, 665);
    tabs.show();
    return app.exec();
}
