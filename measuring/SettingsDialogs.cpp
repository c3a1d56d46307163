/*
 * Builds the controls of the two settings dialogs, exchanges the controls' values with the
 * dialogs' members, and maps those members to and from the application's settings. The Fill
 * function sets a dialog's members before it is shown. DoDataExchange moves the members to and
 * from the controls. The Take function stores the members back after OK, and a group left with
 * nothing checked keeps the setting it had.
 */
#include "measuring/SettingsDialogs.h"

#include "measuring/KalvorApp.h"
#include "measuring/core/ScaleLimits.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// A group box drawn behind the controls it frames.
QGroupBox* GroupBox(QDialog* pWnd, const QString& title, const QRect& pixels)
{
    // Lowered below its siblings, so the controls it frames stay on top of it and can still be
    // clicked, whatever order they were made in.
    auto* box = new QGroupBox(title, pWnd);
    box->setGeometry(pixels);
    box->lower();
    return box;
}

} // namespace

// ---- Dialog 139 ------------------------------------------------------------------

CScaleTypeDlg::CScaleTypeDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 236;
    m_template.cy = 118;
    m_template.caption = QStringLiteral("Echelle  (nouvelles mesures)");
    m_template.centred = true;
}

CScaleTypeDlg::~CScaleTypeDlg() = default;

void CScaleTypeDlg::BuildControls(QDialog* pWnd)
{
    // The three choices first, one group; then the fields beside them.
    AddRadioButton(IDC_ON_IMAGE, QStringLiteral("Sur &Mesure d'un témoin (entrée de valeur)."), QRect(10, 8, 216, 10),
                   true);
    AddRadioButton(IDC_COMPUTED, QStringLiteral("&Calculée à partir de la résolution :"), QRect(14, 34, 126, 10));
    AddRadioButton(IDC_PREDEFINED, QStringLiteral("Calculée sur une résolution &Prédéfinie dans l'image."),
                   QRect(14, 50, 212, 10));
    // Only the group box is placed in pixels, so its rectangle, in the same units as the other
    // controls' rectangles, is mapped first.
    GroupBox(pWnd, QStringLiteral("Agrandissement défini"), MapDialogRect(QRect(6, 22, 224, 72)));
    AddEdit(IDC_RESOLUTION, QRect(142, 33, 32, 12), esNumber);
    AddStatic(QStringLiteral("DPI ou PPP."), QRect(178, 35, 46, 8));
    AddStatic(QStringLiteral("( dépendante de la chaine de traitement et du type de l'image)."),
              QRect(14, 63, 212, 8));
    AddStatic(QStringLiteral("Facteur d'agrandissement :"), QRect(14, 78, 96, 8));
    AddEdit(IDC_FACTOR, QRect(112, 76, 40, 12));
    AddButton(IDOK, QStringLiteral("OK"), QRect(62, 99, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(124, 99, 50, 14));
}

void CScaleTypeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RESOLUTION, m_nResolution);
    // Each range check follows the exchange of its own field, so it checks the value just read;
    // the resolution is checked whichever scale type is checked.
    DDV_MinMaxInt(pDX, m_nResolution, kMinScaleResolution, kMaxScaleResolution);
    // The index counts from the first button in the order they were made: on image 0, computed 1,
    // predefined 2. TakeScaleTypeDlg reads these as the scale types from stOnImage to
    // stPredefined.
    DDX_Radio(pDX, IDC_ON_IMAGE, m_nScaleType);
    DDX_Text(pDX, IDC_FACTOR, m_dFactor);
    DDV_MinMaxDouble(pDX, m_dFactor, kMinScaleFactor, kMaxScaleFactor);
}

// ---- Dialog 184 ------------------------------------------------------------------

CGraphicsPrefsDlg::CGraphicsPrefsDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 196;
    m_template.cy = 84;
    m_template.caption = QString::fromUtf8("Préférences des graphismes");
    m_template.centred = true;
}

CGraphicsPrefsDlg::~CGraphicsPrefsDlg() = default;

void CGraphicsPrefsDlg::BuildControls(QDialog* pWnd)
{
    GroupBox(pWnd, QString::fromUtf8("Tracés"), MapDialogRect(QRect(6, 6, 80, 54)));
    // Thin, medium and thick, in that order, give the choices 0 to 2 that LineWidthChoiceOf and
    // PenSizeOfChoice translate.
    AddRadioButton(IDC_THIN, QStringLiteral("Fins"), QRect(14, 18, 66, 10), true);
    AddRadioButton(IDC_MEDIUM, QStringLiteral("Moyens"), QRect(14, 31, 66, 10));
    AddRadioButton(IDC_THICK, QStringLiteral("Epais"), QRect(14, 44, 66, 10));
    GroupBox(pWnd, QStringLiteral("Taille des croix (points)"), MapDialogRect(QRect(92, 6, 98, 54)));
    // Small comes first, so the choice read back is 1 exactly when big crosses are checked.
    AddRadioButton(IDC_SMALL_CROSSES, QStringLiteral("Petites"), QRect(100, 18, 84, 10), true);
    AddRadioButton(IDC_BIG_CROSSES, QStringLiteral("Grandes"), QRect(100, 31, 84, 10));
    AddButton(IDOK, QStringLiteral("OK"), QRect(40, 66, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(106, 66, 50, 14));
}

void CGraphicsPrefsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_THIN, m_nLineWidth);
    DDX_Radio(pDX, IDC_SMALL_CROSSES, m_nCrossSize);
}

// ---- Between the dialogs and the settings ------------------------------------------

int LineWidthChoiceOf(int penSize)
{
    // Only 1 and 3 have a choice of their own; any other size, such as 2, shows as thick, so
    // closing the dialog with OK then stores 5.
    if (penSize == 1)
        return 0;
    if (penSize == 3)
        return 1;
    return 2;
}

int PenSizeOfChoice(int choice, int penSize)
{
    switch (choice) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 5;
    default:
        // Any other choice, such as -1 when no width is checked, keeps the current size.
        return penSize;
    }
}

void FillScaleTypeDlg(CScaleTypeDlg& dlg, const CKalvorApp& app)
{
    dlg.m_nScaleType = app.GetScaleType();
    dlg.m_nResolution = app.GetResolution();
    dlg.m_dFactor = app.GetFactor();
}

void TakeScaleTypeDlg(const CScaleTypeDlg& dlg, CKalvorApp& app)
{
    // With no choice checked the group gives -1, which is no scale type: the
    // one set stays.
    const bool typeChosen = dlg.m_nScaleType >= stOnImage && dlg.m_nScaleType <= stPredefined;
    // Resolution and factor are stored whatever the type, even when the type stays as it was.
    app.SetScaleSettings(typeChosen ? ScaleType(dlg.m_nScaleType) : app.GetScaleType(), dlg.m_nResolution,
                         dlg.m_dFactor);
}

void FillGraphicsPrefsDlg(CGraphicsPrefsDlg& dlg, const CKalvorApp& app)
{
    dlg.m_nLineWidth = LineWidthChoiceOf(app.GetPenSize());
    dlg.m_nCrossSize = app.UsesBigCross() ? 1 : 0;
}

void TakeGraphicsPrefsDlg(const CGraphicsPrefsDlg& dlg, CKalvorApp& app)
{
    // Only 0 and 1 are choices; the -1 of an unchecked group keeps the current cross size.
    const bool crossChosen = dlg.m_nCrossSize == 0 || dlg.m_nCrossSize == 1;
    app.SetGraphicsPrefs(PenSizeOfChoice(dlg.m_nLineWidth, app.GetPenSize()),
                         crossChosen ? dlg.m_nCrossSize == 1 : app.UsesBigCross());
}
