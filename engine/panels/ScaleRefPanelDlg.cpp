/*
 * Builds and runs the scale panel, which has a label, a millimetre value field and two buttons,
 * and places it at the main frame's right edge. "Autre point" cycles the runner's current point
 * through the scenario scale's points, then refreshes the point panel and the views. "Validation"
 * reads the value through data exchange and checks that every scale point is placed and the value
 * is nonzero. It then stores the value in the scale, destroys the panel's window and starts the
 * measures. Without a runner or scenario, neither button changes the scale or the current point.
 */
#include "engine/panels/ScaleRefPanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "engine/panels/PanelPlacement.h"
#include "platform/ui/MessageBox.h"

#include <QPushButton>

CScaleRefPanelDlg::CScaleRefPanelDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 42;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    MapCommand(1047, [this] { OnOtherPoint(); });
}

CScaleRefPanelDlg::~CScaleRefPanelDlg() = default;

void CScaleRefPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Echelle :  \"Sur mesure\""), QRect(3, 3, 94, 8));
    AddStatic(QStringLiteral("Valeur :"), QRect(3, 16, 28, 8));
    AddEdit(1046, QRect(31, 14, 42, 12));
    AddStatic(QStringLiteral("mm."), QRect(76, 16, 21, 8));
    AddButton(1047, QStringLiteral("Autre point"), QRect(3, 28, 46, 12))
        ->setToolTip(QStringLiteral("Maj+Bouton Droit"));
    AddButton(IDOK, QStringLiteral("Validation"), QRect(51, 28, 46, 12));
}

void CScaleRefPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1047, m_btnOtherPoint);
    DDX_Text(pDX, 1046, m_dValue);
    // A value outside 0 to 1000 makes UpdateData(true) fail, so OnOK stops before it touches the
    // scale.
    DDV_MinMaxDouble(pDX, m_dValue, 0.0, 1000.0);
}

// Under the scenario panel, in the place the measure panel takes later.
bool CScaleRefPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = MainFrame();
    // With no runner, the panel's top lines up with the frame window's top.
    PlaceAtRightEdge(*this, frame, frame.window.y() + (m_pRunner ? m_pRunner->m_nPanelTop : 0));
    return true;
}

// After the first scale point comes the second; after the second the third
// of a three-point scale; otherwise, and after the third, the first.
void CScaleRefPanelDlg::OnOtherPoint()
{
    if (!m_pRunner || !m_pRunner->m_pScenario)
        return;
    const CScale& scale = m_pRunner->m_pScenario->m_scale;
    const int current = m_pRunner->m_nCurPointId;
    int next = scale.m_nId1;
    if (current == scale.m_nId1)
        next = scale.m_nId2;
    else if (current == scale.m_nId2 && scale.m_nMode == smCircle)
        next = scale.m_nId3;
    m_pRunner->m_nCurPointId = next;
    m_pRunner->SelectPoint();
    // After the selection changes, UpdateData(false) refreshes the point panel's controls from its
    // data.
    m_pRunner->m_pointPanel.UpdateData(false);
    if (m_pRunner->m_pDoc)
        m_pRunner->m_pDoc->RedrawViews(false);
}

void CScaleRefPanelDlg::OnOK()
{
    // The value: a number from 0 to 1000, or the standard message.
    if (!UpdateData(true))
        return;
    if (!m_pRunner || !m_pRunner->m_pScenario)
        return;
    CScale& scale = m_pRunner->m_pScenario->m_scale;
    // The third point counts only for a three-point (smCircle) scale.
    const bool placed = m_pRunner->IsPointPlaced(scale.m_nId1) && m_pRunner->IsPointPlaced(scale.m_nId2) &&
                        (scale.m_nMode != smCircle || m_pRunner->IsPointPlaced(scale.m_nId3));
    if (!placed) {
        m_pRunner->Tell(RunnerTexts::kScalePointsFirst);
        return;
    }
    // Zero passes the range check, so it is refused here, and a defined scale never holds 0.
    if (m_dValue == 0.0) {
        m_pRunner->Tell(RunnerTexts::kScaleValueMissing);
        return;
    }
    scale.m_dValue = m_dValue;
    scale.m_nDefined = 1;
    if (m_pRunner->m_pDoc)
        m_pRunner->m_pDoc->MarkModified();
    DestroyWindow();
    m_pRunner->StartMeasures();
}
