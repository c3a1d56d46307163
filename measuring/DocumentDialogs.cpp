/*
 * Builds the four document dialogs in code. Each constructor fills the template's size, caption
 * and centring, BuildControls places labels, edits, combo boxes and buttons in dialog units, and
 * DoDataExchange moves member values into the controls and back, validating on the way back. The
 * fields that end in files written in code page 1252 pass both a length check and DDV_Cp1252. The
 * image and scale boxes only show values, through read-only edits and a single OK button.
 */
#include "measuring/DocumentDialogs.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QPushButton>
#include <QWidget>

#include <ctime>

namespace {

// The patient's name goes into the measurement file in code page 1252: a
// character it cannot hold is refused here, where it was typed.
void DDV_Cp1252(CDataExchange* pDX, const QString& value)
{
    // While the controls are being filled nothing is checked; on the way back, text that code page
    // 1252 holds passes.
    if (!pDX->m_bSaveAndValidate || IsCp1252Representable(value))
        return;
    AfxMessageBox(QStringLiteral("Ce texte contient un caractère qui ne peut pas être enregistré."),
                  MB_ICONEXCLAMATION);
    // The exchange fails only after the message has been shown.
    pDX->Fail();
}

} // namespace

// ---- Dialog 140 --------------------------------------------------------------

CNewMeasuresDlg::CNewMeasuresDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 262;
    m_template.cy = 164;
    m_template.caption = QStringLiteral("Nouvelles mesures (.kvr)");
    m_template.centred = true;
    // std::time gives seconds since 1970, so a new measurement defaults to the present moment.
    m_date = static_cast<int64_t>(std::time(nullptr));
}

CNewMeasuresDlg::~CNewMeasuresDlg() = default;

void CNewMeasuresDlg::BuildControls(QDialog* pWnd)
{
    AddStatic(QStringLiteral("Nom du patient, acronyme ou code : "), QRect(7, 9, 118, 8));
    AddEdit(IDC_PATIENT, QRect(128, 7, 127, 12));

    AddStatic(QStringLiteral("Date de la radiographie :"), QRect(7, 27, 118, 8));
    // The date picker is not made by an Add helper, so it is placed with MapDialogRect and
    // registered under IDC_DATE by hand; DDX_DateTimeCtrl finds it by that id.
    QDateEdit* date = CreateDatePicker(pWnd);
    date->setGeometry(MapDialogRect(QRect(128, 25, 70, 12)));
    AddControl(IDC_DATE, date);

    AddStatic(QStringLiteral("Incidence radiographique : "), QRect(7, 45, 118, 8));
    QComboBox* incidence = AddComboBox(IDC_INCIDENCE, QRect(128, 43, 70, 12));
    // The order of the items fixes the index kept in m_nIncidence: 0 is "Face", 5 is "Autre n°2".
    incidence->addItems({QStringLiteral("Face"), QStringLiteral("Profil"), QStringLiteral("3/4 D."),
                         QStringLiteral("3/4 G."), QStringLiteral("Autre n°1"), QStringLiteral("Autre n°2")});

    AddStatic(QStringLiteral("Coté :"), QRect(7, 63, 118, 8));
    QComboBox* side = AddComboBox(IDC_SIDE, QRect(128, 61, 70, 12));
    // With m_nSide at its default of 2, "Indifférent" is selected.
    side->addItems({QStringLiteral("Droit"), QStringLiteral("Gauche"), QStringLiteral("Indifférent")});

    AddStatic(QStringLiteral("RX sélectionnée :"), QRect(7, 83, 80, 8));
    // These four read-only edits only show what the caller put in the members; DDX_Text copies
    // them back unchanged.
    AddEdit(IDC_IMAGE_TITLE, QRect(90, 81, 165, 12), esReadOnly);
    AddStatic(QStringLiteral("Scénario sélectionné :"), QRect(7, 99, 80, 8));
    AddEdit(IDC_SCENARIO_NAME, QRect(90, 97, 165, 12), esReadOnly);
    AddStatic(QStringLiteral("pour RX de type :"), QRect(7, 115, 80, 8));
    AddEdit(IDC_SCENARIO_TEXT, QRect(90, 113, 165, 12), esReadOnly);
    AddStatic(QStringLiteral("Echelle sélectionnée :"), QRect(7, 131, 80, 8));
    AddEdit(IDC_SCALE_TEXT, QRect(90, 129, 165, 12), esReadOnly);

    AddButton(IDOK, QStringLiteral("OK"), QRect(150, 146, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(205, 146, 50, 14));
}

void CNewMeasuresDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATIENT, m_strPatient);
    // The length is checked before the code page, so a 31-character name is refused for its length
    // whatever it contains.
    DDV_MaxChars(pDX, m_strPatient, kMaxPatientChars);
    DDV_Cp1252(pDX, m_strPatient);
    // m_date, in seconds, goes into the picker and comes back from it.
    DDX_DateTimeCtrl(pDX, IDC_DATE, m_date);
    DDX_CBIndex(pDX, IDC_INCIDENCE, m_nIncidence);
    DDX_CBIndex(pDX, IDC_SIDE, m_nSide);
    DDX_Text(pDX, IDC_IMAGE_TITLE, m_strImageTitle);
    DDX_Text(pDX, IDC_SCENARIO_NAME, m_strScenarioName);
    // The scenario name is read-only here, yet OK still refuses it past 25 characters.
    DDV_MaxChars(pDX, m_strScenarioName, kMaxScenarioNameChars);
    DDX_Text(pDX, IDC_SCENARIO_TEXT, m_strScenarioText);
    DDX_Text(pDX, IDC_SCALE_TEXT, m_strScaleText);
}

// ---- Dialog 182 --------------------------------------------------------------

CLayerPropertiesDlg::CLayerPropertiesDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 250;
    m_template.cy = 96;
    m_template.caption = QStringLiteral("Caractérisques du calque");
    m_template.centred = true;
}

CLayerPropertiesDlg::~CLayerPropertiesDlg() = default;

void CLayerPropertiesDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Nom du calque / de l'implant :"), QRect(7, 9, 150, 8));
    AddEdit(IDC_LAYER_NAME, QRect(160, 7, 83, 12));
    AddStatic(QStringLiteral("Taille nominale correspondante :"), QRect(7, 27, 150, 8));
    AddEdit(IDC_LAYER_SIZE, QRect(160, 25, 83, 12));
    // The longest label, over two lines.
    AddStatic(QStringLiteral("Nombre de points significatifs en dehors de ceux de l'échelle (au moins un) :"),
              QRect(7, 43, 150, 24))
        ->setWordWrap(true);
    AddEdit(IDC_LAYER_POINTS, QRect(160, 47, 40, 12));
    AddButton(IDOK, QStringLiteral("OK"), QRect(138, 76, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(193, 76, 50, 14));
}

void CLayerPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The name and size go into the layer file in code page 1252.
    DDX_Text(pDX, IDC_LAYER_NAME, m_strName);
    // Both text fields get the length check first and the code-page check second.
    DDV_MaxChars(pDX, m_strName, kMaxNameChars);
    DDV_Cp1252(pDX, m_strName);
    DDX_Text(pDX, IDC_LAYER_SIZE, m_strSize);
    DDV_MaxChars(pDX, m_strSize, kMaxSizeChars);
    DDV_Cp1252(pDX, m_strSize);
    // The number is converted to and from text, then kept within 1 to 20: 0 or 21 is refused on
    // OK.
    DDX_Text(pDX, IDC_LAYER_POINTS, m_nPoints);
    DDV_MinMaxInt(pDX, m_nPoints, kMinPoints, kMaxPoints);
}

// ---- Dialog 151 --------------------------------------------------------------

CImageInfoDlg::CImageInfoDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 200;
    m_template.cy = 142;
    m_template.caption = QStringLiteral("Image Rx");
    m_template.centred = true;
}

CImageInfoDlg::~CImageInfoDlg() = default;

void CImageInfoDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Localisation du Fichier :"), QRect(7, 7, 186, 8));
    // A long path wraps inside this 30-unit box and scrolls vertically.
    AddEdit(IDC_PATH, QRect(7, 17, 186, 30), esReadOnly | esMultiLine | esVScroll);
    AddStatic(QStringLiteral("Largeur en points :"), QRect(7, 56, 100, 8));
    AddEdit(IDC_WIDTH, QRect(110, 54, 83, 12), esReadOnly);
    AddStatic(QStringLiteral("Hauteur en points : "), QRect(7, 72, 100, 8));
    AddEdit(IDC_HEIGHT, QRect(110, 70, 83, 12), esReadOnly);
    AddStatic(QStringLiteral("Nombre de couleur :"), QRect(7, 88, 100, 8));
    AddEdit(IDC_COLOURS, QRect(110, 86, 83, 12), esReadOnly);
    AddStatic(QStringLiteral("Résolution prédéfinie :"), QRect(7, 104, 100, 8));
    AddEdit(IDC_RESOLUTION, QRect(110, 102, 83, 12), esReadOnly);
    // The information boxes have OK alone; they change nothing in the document.
    AddButton(IDOK, QStringLiteral("OK"), QRect(75, 122, 50, 14), true);
}

void CImageInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_strPath);
    DDX_Text(pDX, IDC_WIDTH, m_nWidth);
    DDX_Text(pDX, IDC_HEIGHT, m_nHeight);
    // The colour count is a double because it is 2 raised to the bit count: 32 bits give
    // 4294967296, beyond an int.
    DDX_Text(pDX, IDC_COLOURS, m_dColours);
    DDX_Text(pDX, IDC_RESOLUTION, m_nResolution);
}

// ---- Dialog 152 --------------------------------------------------------------

CScaleInfoDlg::CScaleInfoDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 150;
    m_template.cy = 50;
    m_template.caption = QStringLiteral("Echelle");
    m_template.centred = true;
}

CScaleInfoDlg::~CScaleInfoDlg() = default;

void CScaleInfoDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Echelle de type :"), QRect(7, 9, 60, 8));
    AddEdit(IDC_SCALE_TYPE, QRect(70, 7, 73, 12), esReadOnly);
    AddButton(IDOK, QStringLiteral("OK"), QRect(50, 30, 50, 14), true);
}

void CScaleInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SCALE_TYPE, m_strScaleType);
}
