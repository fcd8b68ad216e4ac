#pragma once

#include "components/TForm.h"
#include "ui_Unit12.h"

class TdxSkinController;

// The main window: five site tabs, each with a browser that opens its start page.
class TForm12 : public TForm, public Ui_TForm12
{
    Q_OBJECT

public:
    explicit TForm12(QWidget *parent = nullptr);

    // Non-visual components, which the form file cannot hold.
    TdxSkinController *x;

private:
    void setUpSiteTabs();
};

extern TForm12 *Form12;
