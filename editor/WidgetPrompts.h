#pragma once
// The editing rules' questions and messages as the program asks them:
// message boxes and the editor's modal dialogs, over the given window.

#include "editor/core/KalpenEditing.h"

#include <QPointer>
#include <QWidget>

class CWidgetPrompts : public CKalpenPrompts {
public:
    // The owner of the dialogs; when unset, the application's active window.
    void SetOwner(QWidget* pOwner) { m_pOwner = pOwner; }

    void ShowMessage(const std::string& text, Icon icon) override;
    bool ConfirmOkCancel(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<double> AskValue(const std::string& prompt, double initial) override;
    int AskCircleMode() override;
    int AskEllipseMode() override;
    int AskScaleMode() override;
    // CLayerGroupDlg on the group, named after it; when editing, it shows the
    // group's files, points and colour.
    bool ComposeLayerGroup(CLayerList& group, bool bEditing) override;

private:
    QPointer<QWidget> m_pOwner;
};
