#include "components/DownloadsWindow.h"

#include "components/DownloadItem.h"
#include "system/FolderProbe.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

namespace {

// Why nothing can be saved in folder, in the system's words as Qt translates them; empty when it
// can.
QString writeProblem(const QString &folder)
{
    const int error = FolderProbe::writeError(folder);
    return error ? qt_error_string(error) : QString();
}

// The window the questions about a download belong to: that of the page that asked, whether or
// not it is the active one (the user may be in another window, or another program). None for a
// page whose window is minimised or hidden, where a question would not be seen.
QWidget *windowAsking(const QWebEngineDownloadRequest *download)
{
    const QWebEngineView *view = download->page() ? QWebEngineView::forPage(download->page()) : nullptr;
    QWidget *window = view ? view->window() : nullptr;
    return window && window->isVisible() && !window->isMinimized() ? window : nullptr;
}

// Where to save, asked over window; empty when the user gives up. The dialog is the window's
// child on the heap, not on the stack: a page may close its window while the user chooses, and
// the dialog goes with it then.
QString askWhereToSave(QWidget *window, const QString &suggested)
{
    const QPointer<QFileDialog> dialog = new QFileDialog(window, DownloadsWindow::tr("保存文件"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QFileInfo(suggested).absolutePath());
    dialog->selectFile(QFileInfo(suggested).fileName());
    const bool chosen = dialog->exec() == QDialog::Accepted && dialog;
    const QString target = chosen ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    return target;
}

// Told over window, which may go meanwhile as above; returns once it is read or gone.
void tellCannotSave(QWidget *window, const QString &folder, const QString &problem)
{
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, DownloadsWindow::tr("无法保存"),
                        DownloadsWindow::tr("无法在“%1”中保存文件：%2。\n请另选一个文件夹。").arg(folder, problem),
                        QMessageBox::Ok, window);
    box->exec();
    delete box;
}

} // namespace

DownloadsWindow::DownloadsWindow(QWidget *parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("downloadsWindow"));
    setCaption(tr("下载"));
    resize(460, 280);
    auto *list = new QWidget;
    m_items = new QVBoxLayout(list);
    m_items->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Lines wrap to the window's width; nothing hides to the right.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    auto *column = new QVBoxLayout(this);
    column->addWidget(scroll);
}

QString DownloadsWindow::downloadFolder()
{
    // The desktop's own Downloads folder (the user's XDG folders), or ~/Downloads where it names
    // none. One it names but is missing is made again; a ~/Downloads the user never had is not.
    const QString named = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const bool desktopNamedIt = named != QDir::home().filePath(QStringLiteral("Downloads"));
    if (QFileInfo(named).isDir() || (desktopNamedIt && QDir().mkpath(named)))
        return named;
    return QDir::homePath();
}

DownloadsWindow::~DownloadsWindow() = default;

void DownloadsWindow::keepDialogSettingsForThisRun()
{
    if (m_dialogSettings)
        return;
    // Qt's file dialog reads and writes its history (the folders last visited) in the user's Qt
    // settings. The program keeps no settings: the dialog's go to a folder of this run's, so it
    // remembers the last folder until the program ends and leaves nothing behind.
    m_dialogSettings = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavimora-dialogs.XXXXXX"));
    if (!m_dialogSettings->isValid()) {
        qWarning("No folder for the file dialog's history (%s); it may be kept with Qt's settings.",
                 qPrintable(m_dialogSettings->errorString()));
        return;
    }
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dialogSettings->path());
}

void DownloadsWindow::offer(QWebEngineDownloadRequest *download)
{
    keepDialogSettingsForThisRun();
    const QPointer<QWidget> asking = windowAsking(download);
    QString suggested = QDir(downloadFolder()).filePath(download->downloadFileName());
    QFileInfo chosen;
    // Until the user picks a place that can be written, or gives up.
    forever {
        const QString target = askWhereToSave(asking, suggested);
        if (target.isEmpty()) {
            download->cancel();
            return;
        }
        chosen.setFile(target);
        const QString problem = writeProblem(chosen.absolutePath());
        if (problem.isEmpty())
            break;
        tellCannotSave(asking, chosen.absolutePath(), problem);
        suggested = target;
    }
    // The engine fetches into a file of its own beside the target and gives it the chosen name
    // (replacing a file there, as the user agreed in the dialog) only when it is complete.
    download->setDownloadDirectory(chosen.absolutePath());
    download->setDownloadFileName(chosen.fileName());
    download->accept();

    m_items->insertWidget(m_items->count() - 1, new DownloadItem(download, chosen.absoluteFilePath(), this));
    Show();
}
