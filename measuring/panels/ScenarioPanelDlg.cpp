/*
 * Builds the scenario panel: the scenario name, the measures done over the total, and buttons that
 * step the runner's measure forward or back. It comes first in the column, so creating it starts
 * the runner's panel top, which the panels below read and advance. Without an image, it also sets
 * the column's width.
 */
#include "measuring/panels/ScenarioPanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "measuring/panels/PanelPlacement.h"

#include <QPushButton>

CScenarioPanelDlg::CScenarioPanelDlg(QWidget* pParent) : CSidePanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 45;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // one column, one width
    // m_pRunner is still null here: the panel set fills it in after building its panels. So the
    // runner is looked up when the button is clicked, not captured now.
    MapCommand(IDC_NEXT_MEASURE, [this] {
        if (m_pRunner)
            m_pRunner->StepMeasure(true);
    });
    MapCommand(IDC_PREVIOUS_MEASURE, [this] {
        if (m_pRunner)
            m_pRunner->StepMeasure(false);
    });
}

CScenarioPanelDlg::~CScenarioPanelDlg() = default;

void CScenarioPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Scénario"), QRect(3, 4, 30, 8));
    AddEdit(IDC_SCENARIO_NAME, QRect(33, 2, 64, 12), esReadOnly);
    AddStatic(QStringLiteral("Mesure(s) définie(s) "), QRect(3, 18, 63, 8));
    AddEdit(IDC_DONE, QRect(66, 16, 13, 12), esReadOnly);
    AddStatic(QStringLiteral("/"), QRect(79, 18, 5, 8), Qt::AlignHCenter);
    AddEdit(IDC_MEASURE_TOTAL, QRect(84, 16, 13, 12), esReadOnly);
    ReserveEditText(IDC_DONE, QStringLiteral("99"));
    ReserveEditText(IDC_MEASURE_TOTAL, QStringLiteral("99"));
    AddButton(IDC_NEXT_MEASURE, QStringLiteral("Suivante"), QRect(3, 30, 46, 13))
        ->setToolTip(QStringLiteral("Ctrl+Bouton Droit"));
    AddButton(IDC_PREVIOUS_MEASURE, QStringLiteral("Précedente"), QRect(51, 30, 46, 13));
}

void CScenarioPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEXT_MEASURE, m_btnNext);
    DDX_Control(pDX, IDC_PREVIOUS_MEASURE, m_btnPrevious);
    DDX_Text(pDX, IDC_SCENARIO_NAME, m_strScenarioName);
    DDX_Text(pDX, IDC_DONE, m_nDone);
    DDX_Text(pDX, IDC_MEASURE_TOTAL, m_nMeasureTotal);
}

// The first panel of the column: it starts the column below half the
// frame's non-client height and, without an image, sets the column's width
// itself (with an image, the contrast panel has set it).
bool CScenarioPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = FrameGeometry(m_pFrame);
    const QSize size = PanelSize(*this);
    if (!m_pRunner) {
        PlaceAtRightEdge(*this, frame, frame.window.y());
        return true;
    }
    // Half the frame's non-client height. Example: a 630-high window with a 600-high client area
    // gives 15, measured from the frame's top edge.
    const int top = (frame.window.height() - frame.clientHeight) / 2;
    PlaceAtRightEdge(*this, frame, frame.window.y() + top);
    // The next panel's top, again an offset from the frame's top, is this panel's bottom.
    m_pRunner->SetPanelTop(top + size.height());
    if (!m_pRunner->IsImageLoaded())
        m_pRunner->SetPanelColumn(size.width(), 0);
    return true;
}

void CScenarioPanelDlg::OnOK() {}
