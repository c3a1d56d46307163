/*
 * Builds the scale panel: a value edit, an "Autre point" button, and a "Validation" button that
 * serves as the dialog's OK. Both buttons only forward to the runner and do nothing when there is
 * none. The value the runner later reads back is the member filled by data exchange.
 */
#include "measuring/panels/ScaleRefPanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "measuring/panels/PanelPlacement.h"

#include <QPushButton>

CScaleRefPanelDlg::CScaleRefPanelDlg(QWidget* pParent) : CSidePanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    m_template.cy = 42;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // one column, one width
    MapCommand(IDC_OTHER_POINT, [this] { OnOtherPoint(); });
}

CScaleRefPanelDlg::~CScaleRefPanelDlg() = default;

void CScaleRefPanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Echelle :  \"Sur mesure\""), QRect(3, 3, 94, 8));
    AddStatic(QStringLiteral("Valeur :"), QRect(3, 16, 28, 8));
    AddEdit(IDC_VALUE, QRect(31, 14, 42, 12));
    ReserveEditText(IDC_VALUE, QStringLiteral("999.75"));
    AddStatic(QStringLiteral("mm."), QRect(76, 16, 21, 8));
    AddButton(IDC_OTHER_POINT, QStringLiteral("Autre point"), QRect(3, 28, 46, 12))
        ->setToolTip(QStringLiteral("Maj+Bouton Droit"));
    AddButton(IDOK, QStringLiteral("Validation"), QRect(51, 28, 46, 12));
}

void CScaleRefPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OTHER_POINT, m_btnOtherPoint);
    DDX_Text(pDX, IDC_VALUE, m_dValue);
    // The range check runs when the controls are read into the members. A value outside 0 to 1000
    // can make that exchange fail, and CSidePanels::ReadScaleValue then reports no value.
    DDV_MinMaxDouble(pDX, m_dValue, 0.0, 1000.0);
}

// Under the scenario panel, in the place the measure panel takes later.
bool CScaleRefPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = FrameGeometry(m_pFrame);
    PlaceAtRightEdge(*this, frame, frame.window.y() + (m_pRunner ? m_pRunner->PanelTop() : 0));
    return true;
}

void CScaleRefPanelDlg::OnOtherPoint()
{
    // m_pRunner is filled in by the panel set after construction, so it is tested at click time.
    if (m_pRunner)
        m_pRunner->NextScalePoint();
}

void CScaleRefPanelDlg::OnOK()
{
    if (m_pRunner)
        m_pRunner->ValidateScale();
}
