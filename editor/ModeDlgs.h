#pragma once
// The two questions asked before a circle or an ellipse is picked: how it is
// defined. The first button (IDOK) chooses mode 0; anything else, the second
// button, Escape or closing, chooses mode 1.

#include "platform/ui/Dialog.h"

class CCircleModeDlg : public CDialog {
public:
    enum { IDD = 136 };
    explicit CCircleModeDlg(QWidget* pParent = nullptr);
    ~CCircleModeDlg() override;

protected:
    void BuildControls(QDialog* pWnd) override;
};

class CEllipseModeDlg : public CDialog {
public:
    enum { IDD = 143 };
    explicit CEllipseModeDlg(QWidget* pParent = nullptr);
    ~CEllipseModeDlg() override;

protected:
    void BuildControls(QDialog* pWnd) override;
};

// The mode a dialog result stands for.
inline int ModeFromResult(int nResult) { return nResult == IDOK ? 0 : 1; }

// The scale's question: a segment of two points, or a circle of three.
class CScaleModeDlg : public CDialog {
public:
    enum { IDD = 142 };
    explicit CScaleModeDlg(QWidget* pParent = nullptr);
    ~CScaleModeDlg() override;

protected:
    void BuildControls(QDialog* pWnd) override;
};
