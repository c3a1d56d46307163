#pragma once
// The runner's five side panels in the program: modeless dialogs in a column
// at the main frame's right edge. The runner owns them through its panels
// interface; each shows the runner's fields when it is created and again
// when the runner asks, and its buttons call the runner.

#include "engine/RunnerPanels.h"
#include "measuring/panels/InfoPanelDlg.h"
#include "measuring/panels/MeasurePanelDlg.h"
#include "measuring/panels/PointPanelDlg.h"
#include "measuring/panels/ScaleRefPanelDlg.h"
#include "measuring/panels/ScenarioPanelDlg.h"

#include <functional>

class CScenarioRunner;
class QWidget;

class CSidePanels : public CRunnerPanels {
public:
    // mainWindow gives the main frame (or null) whenever a panel is created:
    // the panels' parent and the frame they stand against.
    CSidePanels(CScenarioRunner& runner, std::function<QWidget*()> mainWindow);
    ~CSidePanels() override;
    CSidePanels(const CSidePanels&) = delete;
    CSidePanels& operator=(const CSidePanels&) = delete;

    void Create(RunnerPanel panel) override;
    bool IsCreated(RunnerPanel panel) const override;
    void Destroy(RunnerPanel panel) override;
    void Refresh(RunnerPanel panel) override;
    std::optional<double> ReadScaleValue() override;

    // The column has one width, the widest its panels' texts need: each
    // panel's texts are measured once, before the first panel is made, so
    // that every window of the column (the contrast panel, made before them,
    // included) is as wide as the widest will be.
    void FitColumnWidth();

    // Whether the runner's measurement is the active one: its panels show,
    // as it left them, or hide (CColumnPanelDlg::ShowInColumn); a panel
    // created meanwhile is created so.
    void ShowPanels(bool bShown);

    CScenarioPanelDlg m_scenarioPanel;
    CMeasurePanelDlg m_measurePanel;
    CInfoPanelDlg m_infoPanel;
    CScaleRefPanelDlg m_scalePanel;
    CPointPanelDlg m_pointPanel;

private:
    CSidePanelDlg& Dialog(RunnerPanel panel);
    const CSidePanelDlg& Dialog(RunnerPanel panel) const;
    // The runner's fields of the panel into its dialog's members.
    void TakeFields(RunnerPanel panel);

    CScenarioRunner& m_runner;
    std::function<QWidget*()> m_mainWindow;
    bool m_bColumnFitted = false;
};
