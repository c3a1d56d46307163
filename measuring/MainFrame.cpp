#include "measuring/MainFrame.h"

#include "model/Helpers.h"
#include "platform/help/Help.h"

CMainFrame::CMainFrame()
{
    MapCommand(ID_HELP, [this] { OnHelp(); });
}

CMainFrame::~CMainFrame() = default;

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
    // The help file lies beside the program; it opens at its contents.
    SetWorkingFolder("");
    OpenHelpFile(QStringLiteral("Kalvor.hlp"));
}
