#include "ShownMainWindow.h"

#include "RequestLog.h"

#include <QElapsedTimer>
#include <QTest>

std::unique_ptr<TForm12> shownMainWindow()
{
    const int loadedBefore = RequestLog::loadedBeacons();
    auto form = std::make_unique<TForm12>();
    form->Show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    // Waits as QTRY_VERIFY does: QTest::qWaitFor() would leave the engine's work posted while it
    // works for the next round, ten milliseconds later.
    QElapsedTimer clock;
    clock.start();
    while (RequestLog::loadedBeacons() < loadedBefore + 5) {
        if (clock.elapsed() > 30000)
            return nullptr;
        QTest::qWait(20);
    }
    return form;
}
