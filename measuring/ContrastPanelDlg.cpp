/*
 * Builds and runs the contrast and luminosity panel. The constructor sets a captionless tool
 * template stretched with the side-panel group, BuildControls lays out two labelled bars, and
 * DoDataExchange binds them to the member scroll bars. OnInitDialog reports the panel size to the
 * document's runner, places the window at the main window's corner and centres both bars.
 * OnHScroll turns a scroll code into a new position through ScrolledPosition, stores the offset
 * from neutral, then asks the document to re-apply the adjustments.
 */
#include "measuring/ContrastPanelDlg.h"

#include "measuring/KalvorDoc.h"
#include "measuring/panels/PanelPlacement.h"

#include <algorithm>

CContrastPanelDlg::CContrastPanelDlg(QWidget* pParent) : CColumnPanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 30;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // as wide as the column above it
}

CContrastPanelDlg::~CContrastPanelDlg() = default;

void CContrastPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("C"), QRect(4, 4, 8, 8));
    AddScrollBar(IDC_CONTRAST, QRect(14, 3, 83, 10));
    AddStatic(QStringLiteral("L"), QRect(4, 18, 8, 8));
    AddScrollBar(IDC_LUMINOSITY, QRect(14, 17, 83, 10));
}

void CContrastPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LUMINOSITY, m_sbLuminosity);
    DDX_Control(pDX, IDC_CONTRAST, m_sbContrast);
}

// The panel sets the column's width and the height the point panel docks
// above, then stands 2 pixels inside the main window's bottom-right corner,
// 2 pixels larger each way than its template.
bool CContrastPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QSize size = PanelSize(*this);
    // Without a document the column is not told its size, but the window is still placed.
    if (m_pDoc)
        m_pDoc->m_runner.SetPanelColumn(size.width(), size.height());
    if (QDialog* w = GetWindow()) {
        const QRect r = FrameGeometry(m_pFrame).window;
        // Example: a frame at x 0, 1000 wide, and a panel 200 wide give left 796; the window is
        // then 202 wide and ends at 998, 2 pixels short of 1000.
        const int left = r.x() + r.width() - size.width() - 4;
        const int top = r.y() + r.height() - size.height() - 4;
        w->setFixedSize(size.width() + 2, size.height() + 2);
        w->move(left, top);
        w->update();
    }
    // Both bars start at kNeutralPos, which matches the zero that m_nContrast and m_nLuminosity
    // start with.
    for (CScrollBar* bar : {&m_sbContrast, &m_sbLuminosity}) {
        bar->SetScrollRange(kMinPos, kMaxPos);
        bar->SetScrollPos(kNeutralPos);
    }
    return true;
}

void CContrastPanelDlg::OnOK() {}

std::optional<int> CContrastPanelDlg::ScrolledPosition(int nSBCode, int nPos, int position)
{
    int to = position;
    switch (nSBCode) {
    case SB_LINELEFT:
        to = position - 1;
        break;
    case SB_LINERIGHT:
        to = position + 1;
        break;
    case SB_PAGELEFT:
        to = position - kPageStep;
        break;
    case SB_PAGERIGHT:
        to = position + kPageStep;
        break;
    case SB_THUMBPOSITION:
        to = nPos;
        break;
    case SB_LEFT:
        to = kMinPos;
        break;
    case SB_RIGHT:
        to = kMaxPos;
        break;
    default:
        break;   // dragging and the end of a scroll change nothing
    }
    // Example: at 195, SB_PAGERIGHT gives 205, clamped to 200; at 200 it gives 200 again, so
    // nullopt is returned and nothing is redrawn or re-applied.
    to = std::clamp(to, kMinPos, kMaxPos);
    if (to == position)
        return std::nullopt;
    return to;
}

void CContrastPanelDlg::OnHScroll(int nSBCode, int nPos, int nIDScrollBar)
{
    // A message from any other scroll bar id is ignored.
    CScrollBar* bar = nIDScrollBar == IDC_LUMINOSITY ? &m_sbLuminosity
                      : nIDScrollBar == IDC_CONTRAST ? &m_sbContrast
                                                     : nullptr;
    if (!bar)
        return;
    const std::optional<int> to = ScrolledPosition(nSBCode, nPos, bar->GetScrollPos());
    if (!to)
        return;
    bar->SetScrollPos(*to);
    if (bar == &m_sbLuminosity)
        m_nLuminosity = *to - kNeutralPos;
    else
        m_nContrast = *to - kNeutralPos;
    // Both values are stored before the document is asked to re-apply them.
    if (m_pDoc)
        m_pDoc->ApplyImageAdjustments();
}
