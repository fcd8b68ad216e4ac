#pragma once

#include <QObject>

class QTimer;

// Hands memory the program has freed back to the system once the program has been quiet for a
// while. The C library keeps freed heap memory for later use; after a burst of page loads and
// closed windows that is tens of megabytes the program no longer needs. Handing it back costs a
// few milliseconds, so it waits for a quiet moment; it does nothing where the C library offers
// no way to do it.
class FreeMemory : public QObject
{
    Q_OBJECT

public:
    explicit FreeMemory(QObject *parent = nullptr);

    // Something that frees memory happened (a page loaded, a window closed): the wait for quiet
    // starts again.
    void releaseSoon();

    static void releaseToSystem();

private:
    QTimer *m_quiet;
};
