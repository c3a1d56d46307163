/*
 * Binds the runner's five side panels to their dialog members. A panel identifier picks the
 * dialog, the runner's fields for that panel are copied into its members, and data exchange
 * carries them to or from the window. Create fits the column width once, asks for the main window
 * each time and copies the fields before the window exists. Refresh copies them and pushes them
 * into the window. ReadScaleValue pulls the typed scale value back out.
 */
#include "measuring/panels/SidePanels.h"

#include "engine/ScenarioRunner.h"

#include <QString>

#include <utility>

namespace {

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

CSidePanels::CSidePanels(CScenarioRunner& runner, std::function<QWidget*()> mainWindow)
    : m_runner(runner), m_mainWindow(std::move(mainWindow))
{
    // The dialogs are members built before this body runs, so their runner pointer is set here,
    // before any of them can be created.
    for (RunnerPanel panel : {rpScenario, rpMeasure, rpInfo, rpScale, rpPoint})
        Dialog(panel).m_pRunner = &runner;
}

CSidePanels::~CSidePanels() = default;

CSidePanelDlg& CSidePanels::Dialog(RunnerPanel panel)
{
    return const_cast<CSidePanelDlg&>(std::as_const(*this).Dialog(panel));
}

const CSidePanelDlg& CSidePanels::Dialog(RunnerPanel panel) const
{
    switch (panel) {
    case rpScenario:
        return m_scenarioPanel;
    case rpMeasure:
        return m_measurePanel;
    case rpInfo:
        return m_infoPanel;
    case rpScale:
        return m_scalePanel;
    case rpPoint:
        break;
    }
    // rpPoint, and any value outside the enumeration, falls through to the point panel.
    return m_pointPanel;
}

void CSidePanels::TakeFields(RunnerPanel panel)
{
    switch (panel) {
    case rpScenario: {
        const CScenarioPanelFields& f = m_runner.ScenarioPanel();
        m_scenarioPanel.m_strScenarioName = Text(f.m_strScenarioName);
        m_scenarioPanel.m_nDone = f.m_nDone;
        m_scenarioPanel.m_nMeasureTotal = f.m_nMeasureTotal;
        break;
    }
    case rpMeasure: {
        const CMeasurePanelFields& f = m_runner.MeasurePanel();
        m_measurePanel.m_strMeasureName = Text(f.m_strMeasureName);
        m_measurePanel.m_strMeasureText = Text(f.m_strMeasureText);
        m_measurePanel.m_dResult = f.m_dResult;
        m_measurePanel.m_nMeasureNumber = f.m_nMeasureNumber;
        break;
    }
    case rpInfo: {
        const CInfoPanelFields& f = m_runner.InfoPanel();
        m_infoPanel.m_strInfoName = Text(f.m_strInfoName);
        m_infoPanel.m_strInfoText = Text(f.m_strInfoText);
        break;
    }
    case rpPoint: {
        const CPointPanelFields& f = m_runner.PointPanel();
        m_pointPanel.m_strPointName = Text(f.m_strPointName);
        m_pointPanel.m_strPointText = Text(f.m_strPointText);
        m_pointPanel.m_nX = f.m_nX;
        m_pointPanel.m_nY = f.m_nY;
        break;
    }
    case rpScale:
        m_scalePanel.m_dValue = m_runner.ScalePanel().m_dValue;
        break;
    }
}

void CSidePanels::Create(RunnerPanel panel)
{
    // The fitting runs on the first Create only; later calls return at once.
    FitColumnWidth();
    CSidePanelDlg& dialog = Dialog(panel);
    // The main window is asked again for each panel. A null result gives the dialog no parent and
    // a zero frame rectangle.
    QWidget* frame = m_mainWindow ? m_mainWindow() : nullptr;
    dialog.m_pFrame = frame;
    // The members hold the runner's current values before the window is made.
    TakeFields(panel);
    dialog.Create(panel, frame);
}

bool CSidePanels::IsCreated(RunnerPanel panel) const
{
    return Dialog(panel).IsWindowCreated();
}

void CSidePanels::Destroy(RunnerPanel panel)
{
    CSidePanelDlg& dialog = Dialog(panel);
    if (dialog.IsWindowCreated())
        dialog.DestroyWindow();
}

void CSidePanels::Refresh(RunnerPanel panel)
{
    TakeFields(panel);
    Dialog(panel).UpdateData(false);
}

std::optional<double> CSidePanels::ReadScaleValue()
{
    // Reads the controls into the members. When the exchange fails, for example on the range
    // check, no value is returned.
    if (!m_scalePanel.UpdateData(true))
        return std::nullopt;
    return m_scalePanel.m_dValue;
}

void CSidePanels::ShowPanels(bool bShown)
{
    for (RunnerPanel panel : {rpScenario, rpMeasure, rpInfo, rpScale, rpPoint})
        Dialog(panel).ShowInColumn(bShown);
}

void CSidePanels::FitColumnWidth()
{
    if (m_bColumnFitted)
        return;
    m_bColumnFitted = true;
    for (RunnerPanel panel : {rpScenario, rpMeasure, rpInfo, rpScale, rpPoint})
        Dialog(panel).FitTemplateTexts();
}
