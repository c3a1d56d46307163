#include "measuring/panels/MeasurePanelDlg.h"

#include "engine/ScenarioRunner.h"
#include "measuring/panels/PanelPlacement.h"

#include <QPushButton>

CMeasurePanelDlg::CMeasurePanelDlg(QWidget* pParent) : CSidePanelDlg(IDD, pParent)
{
    m_template.cx = 100;
    // A row more than the number's: the result has the panel's width.
    m_template.cy = 93;
    m_template.hasCaption = false;
    m_template.thinBorder = true;
    m_template.tool = true;
    m_template.stretchGroup = "side panels";   // one column, one width
    MapCommand(IDC_NEXT_POINT, [this] {
        if (m_pRunner)
            m_pRunner->StepPoint(true);
    });
    MapCommand(IDC_PREVIOUS_POINT, [this] {
        if (m_pRunner)
            m_pRunner->StepPoint(false);
    });
}

CMeasurePanelDlg::~CMeasurePanelDlg() = default;

void CMeasurePanelDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Mesure"), QRect(3, 4, 28, 8));
    AddEdit(IDC_MEASURE_NAME, QRect(31, 2, 66, 12), esReadOnly);
    AddEdit(IDC_MEASURE_TEXT, QRect(3, 16, 94, 24), esReadOnly | esMultiLine | esVScroll);
    AddStatic(QStringLiteral("Résultat : "), QRect(3, 45, 33, 8));
    // The result on a row of its own, as wide as the column: any double in
    // its printed form (15 significant digits, a sign and an exponent)
    // shows whole there, as does the blind mode's 999999.
    AddEdit(IDC_RESULT, QRect(3, 57, 94, 12), esReadOnly);
    AddStatic(QStringLiteral("N°"), QRect(72, 45, 11, 8));
    AddEdit(IDC_MEASURE_NUMBER, QRect(83, 43, 14, 12), esReadOnly | esNumber);
    ReserveEditText(IDC_RESULT, QStringLiteral("-8.88888888888888e+308"));
    ReserveEditText(IDC_MEASURE_NUMBER, QStringLiteral("99"));
    AddStatic(QStringLiteral("Point : "), QRect(3, 76, 22, 8));
    AddButton(IDC_NEXT_POINT, QStringLiteral("Suivant"), QRect(25, 73, 36, 14))
        ->setToolTip(QStringLiteral("Maj+Bouton Droit"));
    AddButton(IDC_PREVIOUS_POINT, QStringLiteral("Précédent"), QRect(61, 73, 36, 14));
}

void CMeasurePanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEXT_POINT, m_btnNext);
    DDX_Control(pDX, IDC_PREVIOUS_POINT, m_btnPrevious);
    DDX_Text(pDX, IDC_MEASURE_NAME, m_strMeasureName);
    DDX_Text(pDX, IDC_MEASURE_TEXT, m_strMeasureText);
    DDX_Text(pDX, IDC_RESULT, m_dResult);
    DDX_Text(pDX, IDC_MEASURE_NUMBER, m_nMeasureNumber);
}

// Next in the column, where the scale panel stood during the scale phase.
bool CMeasurePanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const MainFrameGeometry frame = FrameGeometry(m_pFrame);
    const int offset = m_pRunner ? m_pRunner->PanelTop() : 0;
    PlaceAtRightEdge(*this, frame, frame.window.y() + offset);
    if (m_pRunner)
        m_pRunner->SetPanelTop(m_pRunner->PanelTop() + PanelSize(*this).height());
    return true;
}

void CMeasurePanelDlg::OnOK() {}
