/*
 * Holds the text of the measure builder's three modal dialogs and the controls each one creates.
 * Each constructor sets the template's size, caption and centring. BuildControls then lays out the
 * controls and fills the two drop-down lists from the constant tables, in table order, so the
 * position of an entry is the index the dialog reports. DoDataExchange moves the chosen values
 * between the controls and the public members, after the base class's own exchange.
 */
#include "editor/BuilderDlgs.h"

#include <QComboBox>

// The keyword dialog reports a position in this table, so the order of entries decides which
// function each index selects. Reordering or inserting an entry changes that mapping.
const char* const kKeywordEntries[7] = {
    "-DISTANCE   [Entre une référence de la famille des Points et une autre,  ou un Axe]",
    "-ANGLE   [Entre trois références de la famille des Points : sommet, départ, arrivée (sens trigo.) ou deux "
    "Axes (aigu, absolu)]",
    "-ANGLE(obtus)   [Entre trois Points : idem Angle, ou entre deux Axes (obtus, absolu)] ",
    "-RAYON   [D'un Cercle ou grand rayon d'une Ellipse] (identique à Distance pour les cercles définis par un "
    "centre et un Point)",
    "-MESURE   [Résultat d'une autre mesure,  introduite dans le calcul de la mesure courante] ",
    "-SURFACE  [D'un Cercle, d'une Ellipse ou d'un Polygone]",
    "-COTE [Prise encompte du coté déclaré sous forme d'un Facteur : +1 à Droite et -1 à Gauche]",
};

// The four arithmetic operators come first, then the six trigonometric functions. As with the
// keywords, the index the dialog returns depends on this order.
const char* const kOperatorEntries[10] = {
    "+   (ajouter)",
    "-    (soustraire)",
    "x   (multiplier)",
    "/   (diviser)",
    "COS( )   (ange en degré,   -1<résultat<1)",
    "SIN( )     (angle en degré, -1<résultat<1 )  ",
    "TAN( )   (angle en degré)",
    "ACOS( )   (-1<rapport < 1,  0°<résultat<180° )",
    "ASIN( )   (-1<rapport < 1, -90°<résultat<90° )",
    "ATAN( )   ( -90°<résultat<90° )",
};

QString KeywordReminder()
{
    // The text is decoded from UTF-8 at each call, so its accented characters are kept.
    return QString::fromUtf8(
        "RAPPEL: Il n'y a aucun control de la \"pertinance\" du processus de calcul, "
        "vous pouvez tenter de calculer des incohérences tel: la distance entre deux droites "
        "quelconques, un angle entre un point et une droite, ou la somme d'une surface et "
        "d'une distance etc... , vous obtiendrez soit des messages d'erreurs soit des \"citrouilles\". "
        "Si plusieurs séquences de calcul sont inscrites avec des \"séparateurs\" |, seul "
        "la première produit un résultat, les autres sont simplement \"dessinées\". "
        "De même les références isoléés sont \"dessinées\", "
        "et doivent être placées entre \"séparateurs\", dans l'ordre souhaité d'apparition. "
        "Enfin: Il n'y a pas de priorité d'opérateur, vous devrez utiliser des parenthèses. ");
}

// ---- CNewMeasureDlg

CNewMeasureDlg::CNewMeasureDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 186;
    m_template.cy = 46;
    // This dialog has no caption bar, unlike the keyword and operator dialogs.
    m_template.hasCaption = false;
    m_template.centred = true;
}

CNewMeasureDlg::~CNewMeasureDlg() = default;

void CNewMeasureDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Entrez le nom de la nouvelle mesure :"), QRect(6, 6, 130, 8));
    // The name field; its id is the one DoDataExchange binds to m_strMeasureName.
    AddEdit(1024, QRect(6, 20, 126, 12));
    AddButton(IDOK, QStringLiteral("OK"), QRect(140, 6, 40, 12), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), QRect(140, 24, 40, 12));
}

void CNewMeasureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1024, m_strMeasureName);
    // After the text is read from the field, it is checked against kMaxNameLength.
    DDV_MaxChars(pDX, m_strMeasureName, kMaxNameLength);
}

// ---- CKeywordDlg

CKeywordDlg::CKeywordDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 418;
    m_template.cy = 114;
    m_template.caption = QStringLiteral("Choisir un Mot Clé");
    m_template.centred = true;
}

CKeywordDlg::~CKeywordDlg() = default;

void CKeywordDlg::BuildControls(QDialog*)
{
    // The list is filled when the controls are built, so each instance of the dialog shows all
    // seven entries in table order.
    QComboBox* list = AddComboBox(1045, QRect(7, 7, 354, 12));
    for (const char* entry : kKeywordEntries)
        list->addItem(QString::fromUtf8(entry));
    // The reminder box is read-only and scrolls. It gets its text only through m_strReminder in
    // DoDataExchange.
    AddEdit(1048, QRect(7, 26, 354, 80), esMultiLine | esReadOnly | esVScroll);
    AddButton(IDOK, QStringLiteral("OK"), QRect(367, 7, 44, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), QRect(367, 25, 44, 14));
}

void CKeywordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The selection is exchanged as a 0-based index, which is the position in kKeywordEntries.
    DDX_CBIndex(pDX, 1045, m_nKeywordIndex);
    DDX_Text(pDX, 1048, m_strReminder);
}

// ---- COperatorDlg

COperatorDlg::COperatorDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 200;
    m_template.cy = 46;
    m_template.caption = QStringLiteral("Opérateur");
    m_template.centred = true;
}

COperatorDlg::~COperatorDlg() = default;

void COperatorDlg::BuildControls(QDialog*)
{
    // The operator list is filled in the same way as the keyword list: all ten entries, in table
    // order.
    QComboBox* list = AddComboBox(1047, QRect(7, 7, 136, 12));
    for (const char* entry : kOperatorEntries)
        list->addItem(QString::fromUtf8(entry));
    AddButton(IDOK, QStringLiteral("OK"), QRect(149, 7, 44, 12), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), QRect(149, 25, 44, 12));
}

void COperatorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The selection is exchanged as a 0-based position in kOperatorEntries.
    DDX_CBIndex(pDX, 1047, m_nOperatorIndex);
}
