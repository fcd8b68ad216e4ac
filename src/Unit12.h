#pragma once

#include "components/TForm.h"
#include "ui_Unit12.h"

// The main window: five site tabs, each with a browser that opens its start page.
class TForm12 : public TForm, public Ui_TForm12
{
    Q_OBJECT

public:
    explicit TForm12(QWidget *parent = nullptr);

private:
    void setUpSiteTabs();
};

extern TForm12 *Form12;
