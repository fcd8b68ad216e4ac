#include "browser/PagePrinter.h"

#include "browser/PageQuestion.h"
#include "system/ProgramOutput.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Keeps a printer alive as long as the page that prints into it, and knows whether the page
// still writes its PDF file.
class KeptPrinter : public QObject
{
public:
    KeptPrinter(std::unique_ptr<QPrinter> printer, QWebEnginePage *page)
        : QObject(page), m_printer(std::move(printer)), m_writingFile(writesFile(*m_printer))
    {
        connect(page, &QWebEnginePage::pdfPrintingFinished, this, [this] { m_writingFile = false; });
    }

    static bool writesFile(const QPrinter &printer)
    {
        return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    }

    bool writingFile() const { return m_writingFile; }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_writingFile;
};

// The pages handed over to keeper that still write a PDF file.
int pagesWritingFiles(const QObject *keeper)
{
    int writing = 0;
    const auto pages = keeper->findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly);
    for (const QWebEnginePage *page : pages) {
        for (const QObject *child : page->children()) {
            const auto *kept = dynamic_cast<const KeptPrinter *>(child);
            writing += kept && kept->writingFile();
        }
    }
    return writing;
}

} // namespace

PagePrinter::PagePrinter(QWebEngineView *view)
    : QObject(view), m_view(view)
{
    connect(view, &QWebEngineView::printFinished, this, &PagePrinter::finished);
    connect(view, &QWebEngineView::pdfPrintingFinished, this,
            [this](const QString &, bool success) { finished(success); });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::print()
{
    if (busy())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_view->title());
    // The view, and with it this and the dialog, may go while the user answers (its window
    // closed and freed): nothing of them is touched afterwards then.
    const QPointer<PagePrinter> self(this);
    const QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), m_view);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    const std::optional<int> answer = PageQuestion::ask(*dialog, m_view);
    if (!self || !dialog)
        return;
    delete dialog;
    if (answer != QDialog::Accepted)
        return;
    m_printer = std::move(printer);
    // A PDF file straight from the engine keeps the page's text and its vector drawing; a
    // printer gets the pages as the engine draws them for it.
    if (KeptPrinter::writesFile(*m_printer))
        m_view->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(), m_printer->pageRanges());
    else
        m_view->print(m_printer.get());
}

void PagePrinter::finished(bool success)
{
    if (!m_printer)
        return;
    const QString where = m_printer->outputFileName();
    m_printer.reset();
    if (!success) {
        // Not waited for: the box is the view's, and goes with it if its window is closed first.
        auto *box = new QMessageBox(QMessageBox::Warning, tr("打印"),
                                    where.isEmpty() ? tr("无法打印此网页。") : tr("无法打印此网页到“%1”。").arg(where),
                                    QMessageBox::Ok, m_view);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void PagePrinter::handOverPage(QObject *keeper)
{
    QWebEnginePage *page = m_view->page();
    if (!m_printer || !page)
        return;
    page->setParent(keeper);
    new KeptPrinter(std::move(m_printer), page);
    // A PDF file says when it is done; a printer's pages are kept until the keeper goes.
    connect(page, &QWebEnginePage::pdfPrintingFinished, page, &QObject::deleteLater);
}

void PagePrinter::finishHandedOverPages(QObject *keeper, std::chrono::milliseconds within)
{
    if (pagesWritingFiles(keeper) == 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(within, &loop, &QEventLoop::quit);
    const auto pages = keeper->findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly);
    for (QWebEnginePage *page : pages) {
        // After the page's own record of it, connected when it was handed over.
        connect(page, &QWebEnginePage::pdfPrintingFinished, &loop, [&loop, keeper] {
            if (pagesWritingFiles(keeper) == 0)
                loop.quit();
        });
    }
    loop.exec();
    if (const int writing = pagesWritingFiles(keeper))
        qCWarning(lcProgram, "%d PDF file(s) still being written after %lld s; they may be cut short.",
                  writing, static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(within).count()));
}
