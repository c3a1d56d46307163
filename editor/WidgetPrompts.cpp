/*
 * Answers the editing rules' questions with message boxes and modal dialogs placed over m_pOwner.
 * Each method returns only plain values (an acceptance, an optional number, a mode index), so the
 * rules never touch a widget.
 */
#include "editor/WidgetPrompts.h"

#include "editor/LayerGroupDlg.h"
#include "editor/ModeDlgs.h"
#include "editor/ValueDlg.h"
#include "model/LayerList.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageBox.h"

namespace {

// Maps the rules' icon to message box flags. Any icon other than stop or question adds no icon
// flag.
unsigned int IconFlags(CKalpenPrompts::Icon icon)
{
    switch (icon) {
    case CKalpenPrompts::iconStop:
        return MB_ICONSTOP;
    case CKalpenPrompts::iconQuestion:
        return MB_ICONQUESTION;
    default:
        return 0;
    }
}

} // namespace

void CWidgetPrompts::ShowMessage(const std::string& text, Icon icon)
{
    AfxMessageBox(QString::fromStdString(text), MB_OK | IconFlags(icon));
}

bool CWidgetPrompts::ConfirmOkCancel(const std::string& text)
{
    return AfxMessageBox(QString::fromStdString(text), MB_OKCANCEL) == IDOK;
}

bool CWidgetPrompts::AskYesNo(const std::string& text)
{
    return AfxMessageBox(QString::fromStdString(text), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Returns nullopt when the dialog is cancelled, and otherwise the number that the dialog's data
// exchange read back from the edit.
std::optional<double> CWidgetPrompts::AskValue(const std::string& prompt, double initial)
{
    CValueDlg dlg(m_pOwner);
    dlg.m_strPrompt = QString::fromStdString(prompt);
    dlg.m_dValue = initial;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.m_dValue;
}

int CWidgetPrompts::AskCircleMode()
{
    CCircleModeDlg dlg(m_pOwner);
    return ModeFromResult(dlg.DoModal());
}

int CWidgetPrompts::AskEllipseMode()
{
    CEllipseModeDlg dlg(m_pOwner);
    return ModeFromResult(dlg.DoModal());
}

int CWidgetPrompts::AskScaleMode()
{
    CScaleModeDlg dlg(m_pOwner);
    return ModeFromResult(dlg.DoModal());
}

// The dialog works on the caller's group directly. Its name goes in converted from code page 1252,
// and only in editing mode are the editing flag and the group's point count passed in. The result
// is whether the user accepted.
bool CWidgetPrompts::ComposeLayerGroup(CLayerList& group, bool bEditing)
{
    CLayerGroupDlg dlg(m_pOwner);
    dlg.m_pGroup = &group;
    dlg.m_strGroupName = FromCp1252(group.m_strName);
    if (bEditing) {
        dlg.m_bEditing = true;
        dlg.m_nPointsPerLayer = group.m_nPoints;
    }
    return dlg.DoModal() == IDOK;
}
