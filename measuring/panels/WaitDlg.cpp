#include "measuring/panels/WaitDlg.h"

CWaitDlg::CWaitDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 119;
    m_template.cy = 39;
    m_template.hasCaption = false;
    m_template.thinBorder = false;   // a dialog frame
    m_template.tool = true;
    m_template.centred = true;
    // The work that follows pumps no messages: the text is painted before it starts.
    m_template.paintAtOnce = true;
}

CWaitDlg::~CWaitDlg() = default;

void CWaitDlg::BuildControls(QDialog*)
{
    AddEdit(IDC_TEXT, QRect(7, 13, 105, 12), esReadOnly | esCentre);
}

void CWaitDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

CWaitMessage::CWaitMessage(const QString& text, QWidget* parent)
{
    m_dialog.m_strText = text;
    m_dialog.Create(CWaitDlg::IDD, parent);
}

CWaitMessage::~CWaitMessage() { m_dialog.DestroyWindow(); }
