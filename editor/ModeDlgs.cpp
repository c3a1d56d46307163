/*
 * Three two-button questions, each a centred dialog with a caption. The first choice is IDOK and
 * the second IDCANCEL, so ModeFromResult reads the first as mode 0 and anything else as mode 1.
 */
#include "editor/ModeDlgs.h"

CCircleModeDlg::CCircleModeDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 170;
    m_template.cy = 46;
    m_template.caption = QStringLiteral("Cercle défini par : ");
    m_template.centred = true;
}

CCircleModeDlg::~CCircleModeDlg() = default;

void CCircleModeDlg::BuildControls(QDialog*)
{
    AddButton(IDOK, QStringLiteral("- Par trois points péripheriques."), QRect(7, 7, 156, 14), true);
    // Being IDCANCEL, this choice is also what Escape or the close box gives.
    AddButton(IDCANCEL, QStringLiteral("- Par son centre et un point périphérique."), QRect(7, 25, 156, 14));
}

CEllipseModeDlg::CEllipseModeDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 190;
    m_template.cy = 46;
    m_template.caption = QStringLiteral("Ellipse définie par :");
    m_template.centred = true;
}

CEllipseModeDlg::~CEllipseModeDlg() = default;

void CEllipseModeDlg::BuildControls(QDialog*)
{
    AddButton(IDOK, QStringLiteral(" - Par cinq points péripheriques prédéfinis."), QRect(7, 7, 176, 14), true);
    // As with the circle, the multiple-point approximation is the IDCANCEL choice, mode 1.
    AddButton(IDCANCEL, QStringLiteral("- Par approximation de multiples points péripheriques."), QRect(7, 25, 176, 14));
}

CScaleModeDlg::CScaleModeDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 190;
    m_template.cy = 46;
    m_template.caption = QStringLiteral("Echelle definie par:");
    m_template.centred = true;
}

CScaleModeDlg::~CScaleModeDlg() = default;

void CScaleModeDlg::BuildControls(QDialog*)
{
    AddButton(IDOK, QStringLiteral("- Par la longueur d'un segment (deux points)."), QRect(7, 7, 176, 14), true);
    // The circle of three points is the IDCANCEL choice, so it is what a dismissed dialog gives.
    AddButton(IDCANCEL, QStringLiteral("- Par le diamètre d'un cercle (trois points)."), QRect(7, 25, 176, 14));
}
