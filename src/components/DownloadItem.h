#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadRequest;

// One download: its name, progress (bytes and per cent), Cancel while it runs and "open
// folder" once it is done. The engine fetches the file under a name of its own and gives it the
// real one only when complete, so an unfinished file never looks finished; a download that did
// not complete leaves nothing. Nothing fetched is opened.
class DownloadItem : public QFrame
{
    Q_OBJECT

public:
    DownloadItem(QWebEngineDownloadRequest *download, const QString &target, QWidget *parent);

    QString target() const { return m_target; }

private:
    void setStatus(const QString &text);
    void showProgress();
    void stateChanged();

    QWebEngineDownloadRequest *m_download;
    QString m_target;
    QLabel *m_name;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPushButton *m_cancel;
    QPushButton *m_openFolder;
};
