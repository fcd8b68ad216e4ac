#pragma once

#include "components/TForm.h"
#include "ui_Unit12.h"

class TCTrayIcon;
class TdxSkinController;
class TImageList;

// The main window: five site tabs, each with a browser that opens its start page.
class TForm12 : public TForm, public Ui_TForm12
{
    Q_OBJECT

public:
    explicit TForm12(QWidget *parent = nullptr);

    // Non-visual components, which the form file cannot hold.
    TdxSkinController *x;
    TCTrayIcon *CTrayIcon1;
    TImageList *ImageList1;

    // The tray icon's handlers: the window stays on the task bar when minimised, and comes
    // forward when the icon is pressed.
    void CTrayIcon1Minimize(QObject *Sender);
    void CTrayIcon1Restore(QObject *Sender);

private:
    void setUpSiteTabs();
};

extern TForm12 *Form12;
