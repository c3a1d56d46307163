/*
 * Builds the information panel, a caption-less tool window in the side-panel column. It holds a
 * read-only name edit shown in capitals and a scrolling multi-line text edit, each tied to a
 * string member by data exchange. When created, it takes the runner's current column top but does
 * not move that top forward.
 */
#include "measuring/panels/InfoPanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "measuring/panels/PanelPlacement.h"

CInfoPanelDlg::CInfoPanelDlg(QWidget* pParent) : CSidePanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 52;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // one column, one width
}

CInfoPanelDlg::~CInfoPanelDlg() = default;

void CInfoPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Info : "), QRect(3, 4, 22, 8));
    AddEdit(IDC_INFO_NAME, QRect(25, 2, 72, 12), esReadOnly | esUpperCase);
    AddEdit(IDC_INFO_TEXT, QRect(3, 16, 94, 33), esReadOnly | esMultiLine | esVScroll);
}

void CInfoPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INFO_NAME, m_strInfoName);
    DDX_Text(pDX, IDC_INFO_TEXT, m_strInfoText);
}

// Under the panels of the column, without taking a place in it.
bool CInfoPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = FrameGeometry(m_pFrame);
    // PanelTop is an offset from the frame's top edge. With no runner the offset is 0, so the
    // panel stands at the frame's top.
    PlaceAtRightEdge(*this, frame, frame.window.y() + (m_pRunner ? m_pRunner->PanelTop() : 0));
    return true;
}

void CInfoPanelDlg::OnOK() {}
