#pragma once

#include <QList>
#include <QObject>

class PageNotice;
class QWidget;

// What a page said or asked while out of sight, kept for the user: a notice over the page with
// 确定 for each message in turn, seen when the page comes into sight. Until then the page's tab
// is marked (waitingChanged). A page that says more than a screenful of things while away is
// not kept in full: the rest is counted.
class PageMessages : public QObject
{
    Q_OBJECT

public:
    // Messages kept at most; further ones are only counted.
    static constexpr int kept = 20;

    // The notice goes over view.
    explicit PageMessages(QWidget *view);

    // Keeps text for the user; with offerBlocking its notice offers to stop the page's dialogs.
    void add(const QString &text, bool offerBlocking);

signals:
    // A message waits unseen (true), or none does any more (false).
    void waitingChanged(bool waiting);
    // The user asked that the page show no more dialogs.
    void blockRequested();

private:
    struct Message {
        QString text;
        bool offerBlocking;
    };

    void showFirst();
    void answered();
    void follow();
    void setWaiting(bool waiting);

    QWidget *m_view;
    PageNotice *m_notice = nullptr;
    QList<Message> m_messages;
    int m_dropped = 0;
    // Something came while the page was out of sight, and it has not been in sight since.
    bool m_unseen = false;
    bool m_waiting = false;
};
