// Linked into a copy of the program: the browser control refuses the Baidu start page, so the
// end-to-end tests can watch a start-up that fails half-way through building the window.
#include "components/Exception.h"
#include "components/NavigationCheck.h"

void NavigationCheck::run(const QUrl &url)
{
    if (url.host() == QLatin1String("www.baidu.com"))
        throw Exception(QStringLiteral("浏览器控件拒绝打开 %1").arg(url.toString()));
}
