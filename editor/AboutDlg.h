#pragma once
// "A propos": the program's name and version, and OK.

#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;

    static constexpr const char* kVersion = "1.0";

protected:
    void BuildControls(QDialog* pWnd) override;
};
