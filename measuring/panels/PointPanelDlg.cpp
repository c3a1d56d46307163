/*
 * Builds the point panel: read-only edits for the point's name in capitals, its description and
 * its X and Y, each tied to a member by data exchange. It is placed from the frame's bottom edge
 * rather than from the runner's column top. So its place does not depend on the panels above it,
 * and it never advances that top.
 */
#include "measuring/panels/PointPanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "measuring/panels/PanelPlacement.h"

CPointPanelDlg::CPointPanelDlg(QWidget* pParent) : CSidePanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 65;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // one column, one width
}

CPointPanelDlg::~CPointPanelDlg() = default;

void CPointPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Point : "), QRect(3, 4, 26, 8));
    AddEdit(IDC_POINT_NAME, QRect(29, 2, 68, 12), esReadOnly | esUpperCase);
    AddEdit(IDC_POINT_TEXT, QRect(3, 16, 94, 30), esReadOnly | esMultiLine | esVScroll);
    AddStatic(QStringLiteral("Coordonnées : X"), QRect(3, 52, 50, 8));
    AddEdit(IDC_X, QRect(53, 50, 20, 12), esReadOnly | esNumber);
    AddStatic(QStringLiteral(", "), QRect(73, 52, 4, 8), Qt::AlignHCenter);
    AddEdit(IDC_Y, QRect(77, 50, 20, 12), esReadOnly | esNumber);
    // Four-digit coordinates show whole.
    ReserveEditText(IDC_X, QStringLiteral("9999"));
    ReserveEditText(IDC_Y, QStringLiteral("9999"));
}

void CPointPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_POINT_NAME, m_strPointName);
    DDX_Text(pDX, IDC_POINT_TEXT, m_strPointText);
    DDX_Text(pDX, IDC_X, m_nX);
    DDX_Text(pDX, IDC_Y, m_nY);
}

// Docked at the bottom of the column, above the contrast panel when there is one.
bool CPointPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = FrameGeometry(m_pFrame);
    const int below = m_pRunner ? m_pRunner->BottomPanelHeight() : 0;
    // Example: a frame at y 100 that is 800 high, with a 120-high bottom panel, gives an exclusive
    // bottom of 100 + 800 - 120 - 4 = 776. A panel 90 high then has its top at 686. With no
    // runner, nothing is reserved below.
    const int bottom = frame.window.y() + frame.window.height() - below - 4;   // exclusive
    PlaceAtRightEdge(*this, frame, bottom - PanelSize(*this).height());
    return true;
}

void CPointPanelDlg::OnOK() {}
