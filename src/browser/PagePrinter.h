#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QPrinter;
class QWebEngineView;

// Prints what a view shows: Qt's print dialog over the view's window (a printer, or a PDF file),
// then the page as the engine lays it out for paper. One print at a time per view; a request
// while one is under way is dropped.
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(QWebEngineView *view);
    ~PagePrinter() override;

    // Asks where to print and prints there; nothing when the user cancels, or when the page is
    // out of sight (a dialog is only shown over a page the user can see).
    void print();

    bool busy() const { return m_printer != nullptr; }

    // The view goes while its page prints: the page is taken from it and kept by keeper (which
    // must go before the page's profile) until the engine is done, with what it prints into.
    // The engine stops at once if the page goes first.
    void handOverPage(QObject *keeper);

    // Before keeper frees the pages handed over to it: waits, at most `within`, for those still
    // writing a PDF file to finish it. The engine reports the end of the write to the page, and
    // uses it after it is freed (a crash as the program ends); the file would be cut short too.
    static void finishHandedOverPages(QObject *keeper, std::chrono::milliseconds within);

private:
    void finished(bool success);

    QWebEngineView *m_view;
    // Kept until the engine says the print is done: it prints into it from its own thread.
    std::unique_ptr<QPrinter> m_printer;
};
