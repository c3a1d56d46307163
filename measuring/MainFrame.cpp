#include "measuring/MainFrame.h"

#include "measuring/KalvorDoc.h"
#include "measuring/KalvorMenus.h"
#include "measuring/view/ViewInteraction.h"
#include "model/Helpers.h"
#include "platform/help/Help.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/MessageBox.h"

#include <QMdiArea>

#include <algorithm>

CMainFrame::CMainFrame()
{
    MapCommand(ID_HELP, [this] { OnHelp(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame()
{
    // The title stays the program's name whatever document is active.
    setWindowTitle(QStringLiteral("Kalvor"));
    SetDefaultMenuBar(AddMenuBar(KalvorMenu128()));
    LoadAccelTable(KalvorAccelerators128());
    return GetMenuBarIndex() >= 0;
}

bool CMainFrame::OpenSecondWindow()
{
    if (m_bSecondWindow)
        return false;
    if (!OnWindowNew())
        return false;
    m_bSecondWindow = true;
    return true;
}

QRect CMainFrame::MDITileArea() const
{
    // The column is as wide as the widest of the measurements' columns.
    int panelWidth = 0;
    if (CDocManager* manager = GetDocManager())
        for (CDocument* doc : manager->GetDocuments())
            if (auto* measurement = dynamic_cast<CKalvorDoc*>(doc))
                panelWidth = std::max(panelWidth, measurement->m_runner.PanelWidth());
    const QSize area = GetMDIClient()->viewport()->size();
    const CRect r = ViewWindowRect(area.width(), area.height(), panelWidth, false);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void CMainFrame::OnHelp()
{
    // The help file lies beside the program; it opens at its contents. The
    // desktop has no help viewer of its own to report a missing file.
    SetWorkingFolder("");
    if (!OpenHelpFile(QStringLiteral("Kalvor.hlp")))
        AfxMessageBox(QStringLiteral("Impossible d'ouvrir le fichier d'aide Kalvor.hlp."), MB_OK | MB_ICONEXCLAMATION);
}
