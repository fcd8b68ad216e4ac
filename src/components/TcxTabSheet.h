#pragma once

#include <QWidget>

class TcxPageControl;

// One page of a TcxPageControl; its caption is the text on its tab.
class TcxTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit TcxTabSheet(QWidget *parent = nullptr);

    QString Caption() const;
    void setCaption(const QString &caption);

    TcxPageControl *PageControl() const;

    // Brings this sheet to the front of its page control.
    void Show();
};
