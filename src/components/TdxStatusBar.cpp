#include "components/TdxStatusBar.h"

TdxStatusBar::TdxStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
}
