#include "measuring/panels/ColumnPanelDlg.h"

void CColumnPanelDlg::ShowInColumn(bool bShown)
{
    m_bShown = bShown;
    ApplyVisibility();
}

void CColumnPanelDlg::OnCancel()
{
    m_bDismissed = true;
    CDialog::OnCancel();
    ApplyVisibility();
}

void CColumnPanelDlg::ApplyVisibility()
{
    const bool visible = m_bShown && !m_bDismissed;
    SetVisibleOnCreate(visible);
    QDialog* w = GetWindow();
    if (!w || w->isVisible() == visible)
        return;
    // Shown again without taking the focus from the document window, so
    // that the keys (Ctrl+Tab among them) still go to the main frame.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setVisible(visible);
}
