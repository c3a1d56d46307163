/*
 * Builds the about box: a fixed-size, centred dialog with one label, which shows the program's
 * name with kVersion filled into the text, and a default OK button.
 */
#include "editor/AboutDlg.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 180;
    m_template.cy = 50;
    m_template.caption = QStringLiteral("A propos de Kalpen");
    m_template.centred = true;
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Kalpen, éditeur de scénarios, version %1").arg(QString::fromLatin1(kVersion)),
              QRect(10, 10, 160, 8));
    AddButton(IDOK, QStringLiteral("OK"), QRect(70, 30, 40, 14), true);
}
