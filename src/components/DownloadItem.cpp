#include "components/DownloadItem.h"

#include "webservices/EngineQuirks.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineDownloadRequest>

namespace {

// Lets a long name or path wrap after its separators, where a line would otherwise not break.
QString breakable(QString text)
{
    static const QRegularExpression separators(QStringLiteral("([/\\\\_.-])"));
    return text.replace(separators, QStringLiteral("\\1\u200b"));
}

QString failureReason(const QWebEngineDownloadRequest *download)
{
    switch (download->interruptReason()) {
    case QWebEngineDownloadRequest::FileNoSpace:
        return DownloadItem::tr("磁盘空间不足");
    case QWebEngineDownloadRequest::FileAccessDenied:
        return DownloadItem::tr("没有写入该文件夹的权限");
    case QWebEngineDownloadRequest::FileNameTooLong:
        return DownloadItem::tr("文件名太长");
    case QWebEngineDownloadRequest::FileTooLarge:
        return DownloadItem::tr("文件太大，此磁盘存不下");
    case QWebEngineDownloadRequest::FileFailed:
    case QWebEngineDownloadRequest::FileTransientError:
        return DownloadItem::tr("无法写入文件");
    case QWebEngineDownloadRequest::NetworkFailed:
    case QWebEngineDownloadRequest::NetworkDisconnected:
        return DownloadItem::tr("网络连接中断");
    case QWebEngineDownloadRequest::NetworkTimeout:
        return DownloadItem::tr("网络超时");
    case QWebEngineDownloadRequest::NetworkServerDown:
        return DownloadItem::tr("服务器没有响应");
    case QWebEngineDownloadRequest::ServerFailed:
        return DownloadItem::tr("服务器出错");
    case QWebEngineDownloadRequest::ServerBadContent:
        return DownloadItem::tr("服务器上没有这个文件");
    case QWebEngineDownloadRequest::ServerUnauthorized:
    case QWebEngineDownloadRequest::ServerForbidden:
        return DownloadItem::tr("服务器拒绝了下载");
    default:
        return download->interruptReasonString();
    }
}

} // namespace

DownloadItem::DownloadItem(QWebEngineDownloadRequest *download, const QString &target, QWidget *parent)
    : QFrame(parent), m_download(download), m_target(target)
{
    setObjectName(QStringLiteral("downloadItem"));
    setFrameShape(QFrame::StyledPanel);
    m_name = new QLabel(breakable(QFileInfo(target).fileName()), this);
    m_name->setWordWrap(true);
    m_name->setToolTip(target);
    setAccessibleName(QFileInfo(target).fileName());
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("下载进度"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("downloadStatus"));
    m_status->setWordWrap(true);
    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelDownload"));
    m_openFolder = new QPushButton(tr("打开所在文件夹"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolder"));
    m_openFolder->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_cancel, 0, 1, 2, 1);
    grid->addWidget(m_openFolder, 0, 2, 2, 1);
    grid->addWidget(m_progress, 1, 0);
    grid->addWidget(m_status, 2, 0);

    connect(m_cancel, &QPushButton::clicked, m_download, &QWebEngineDownloadRequest::cancel);
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_target).absolutePath()));
    });
    connect(m_download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadItem::showProgress);
    connect(m_download, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadItem::showProgress);
    // An interrupted download does not count as finished for the engine (it could be resumed),
    // but it is over for the user: the state says when.
    connect(m_download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadItem::stateChanged);
    showProgress();
}

void DownloadItem::setStatus(const QString &text)
{
    m_status->setText(text);
    // A screen reader names the row by its file and reads the status as its description.
    setAccessibleDescription(QString(text).remove(QChar(0x200b)));
}

void DownloadItem::showProgress()
{
    // The engine may still report bytes after the download is over; the outcome stays shown.
    if (m_download->state() != QWebEngineDownloadRequest::DownloadInProgress
        && m_download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QLocale locale;
    const qint64 received = m_download->receivedBytes();
    const qint64 total = m_download->totalBytes();
    if (total > 0) {
        const int percent = int(received * 100 / total);
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
        setStatus(tr("%1 / %2 · %3%")
                      .arg(locale.formattedDataSize(received), locale.formattedDataSize(total))
                      .arg(percent));
    } else {
        m_progress->setRange(0, 0);
        setStatus(locale.formattedDataSize(received));
    }
}

void DownloadItem::stateChanged()
{
    const auto state = m_download->state();
    if (state == QWebEngineDownloadRequest::DownloadInProgress || state == QWebEngineDownloadRequest::DownloadRequested)
        return;
    m_cancel->hide();
    m_progress->hide();
    switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        setStatus(tr("已完成 · %1").arg(QLocale().formattedDataSize(m_download->receivedBytes())));
        m_openFolder->show();
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        // The engine deletes what it fetched.
        setStatus(tr("已取消"));
        break;
    default:
        setStatus(tr("下载失败：%1").arg(failureReason(m_download)));
        // The engine keeps an interrupted download's file for resuming. Nothing here resumes, so
        // it goes.
        QFile::remove(EngineQuirks::interruptedDownloadFile(m_target));
        break;
    }
}
