/*
 * Lays out the value dialog: a read-only prompt edit, a label, the number edit, and OK and Cancel
 * buttons. DoDataExchange moves m_strPrompt and m_dValue in both directions, which is how the
 * caller's prompt and initial value go in and how the typed number comes back out.
 */
#include "editor/ValueDlg.h"

CValueDlg::CValueDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 186;
    m_template.cy = 50;
    m_template.hasCaption = false;
    m_template.centred = true;
}

CValueDlg::~CValueDlg() = default;

void CValueDlg::BuildControls(QDialog*)
{
    AddEdit(1049, QRect(6, 6, 174, 12), esReadOnly);
    AddStatic(QStringLiteral("Entrez une valeur :"), QRect(6, 27, 66, 8));
    AddEdit(1046, QRect(74, 25, 60, 12));
    AddButton(IDOK, QStringLiteral("OK"), QRect(140, 22, 40, 12), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), QRect(140, 36, 40, 12));
}

void CValueDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1049, m_strPrompt);
    DDX_Text(pDX, 1046, m_dValue);
}
