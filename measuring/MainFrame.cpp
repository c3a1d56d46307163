#include "measuring/MainFrame.h"

#include "measuring/KalvorMenus.h"
#include "model/Helpers.h"
#include "platform/help/Help.h"
#include "platform/ui/MessageBox.h"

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

void CMainFrame::OnHelp()
{
    // The help file lies beside the program; it opens at its contents. The
    // desktop has no help viewer of its own to report a missing file.
    SetWorkingFolder("");
    if (!OpenHelpFile(QStringLiteral("Kalvor.hlp")))
        AfxMessageBox(QStringLiteral("Impossible d'ouvrir le fichier d'aide Kalvor.hlp."), MB_OK | MB_ICONEXCLAMATION);
}
