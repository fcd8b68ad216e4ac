#pragma once

#include <QStatusBar>

// The status strip along the bottom of a form. It shows only what the program puts there.
class TdxStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit TdxStatusBar(QWidget *parent = nullptr);
};
