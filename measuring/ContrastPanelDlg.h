#pragma once
// The contrast and luminosity panel of a measurement document: two
// horizontal scroll bars at the main window's bottom right, under the
// column of side panels. Each bar runs from 0 to 200 with 100 as "no
// change"; a move re-applies both values to the unprocessed picture.

#include "measuring/panels/ColumnPanelDlg.h"
#include "platform/ui/ScrollBar.h"

#include <optional>

class CKalvorDoc;

class CContrastPanelDlg : public CColumnPanelDlg {
public:
    enum { IDD = 150, IDC_LUMINOSITY = 1002, IDC_CONTRAST = 1003 };
    static constexpr int kMinPos = 0;
    static constexpr int kMaxPos = 200;
    static constexpr int kNeutralPos = 100;   // a value of 0
    static constexpr int kPageStep = 10;

    explicit CContrastPanelDlg(QWidget* pParent = nullptr);
    ~CContrastPanelDlg() override;

    // The position a bar at `position` takes for a scroll code (nPos: where
    // the thumb was released); nullopt when the bar stays where it is.
    static std::optional<int> ScrolledPosition(int nSBCode, int nPos, int position);

    // Enter does not close the panel.
    void OnOK() override;
    void OnHScroll(int nSBCode, int nPos, int nIDScrollBar) override;

    CScrollBar m_sbLuminosity;
    CScrollBar m_sbContrast;
    CKalvorDoc* m_pDoc = nullptr;   // the owning document
    int m_nContrast = 0;            // -100 .. 100
    int m_nLuminosity = 0;          // -100 .. 100
    QWidget* m_pFrame = nullptr;    // the main window it stands in (none: a zero rectangle)

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
