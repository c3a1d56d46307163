#include "editor/KalpenView.h"

#include "editor/EditorIds.h"
#include "editor/KalpenDoc.h"
#include "editor/core/BuiltinScenarios.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/WindowPlacement.h"

#include <QDialog>
#include <QPainter>

CKalpenView::CKalpenView()
{
    MapCommand(ID_PRESET_DISTANCE, [this] { OnPresetDistance(); });
    MapCommand(ID_PRESET_ANGLE, [this] { OnPresetAngle(); });
    MapCommand(ID_PRESET_INDEX, [this] { OnPresetIndex(); });
    MapCommand(ID_PRESET_CIRCLES, [this] { OnPresetCircles(); });
    MapCommand(ID_PRESET_CUP, [this] { OnPresetCup(); });
}

CKalpenView::~CKalpenView() = default;

CKalpenDoc* CKalpenView::GetDocument() const
{
    return dynamic_cast<CKalpenDoc*>(CView::GetDocument());
}

void CKalpenView::OnDraw(QPainter& painter)
{
    // Horizontal and vertical lines over a black background.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), QBrush(QColor(kHatchGrey, kHatchGrey, kHatchGrey), Qt::CrossPattern));
}

void CKalpenView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CKalpenDoc* doc = GetDocument();
    if (!doc)
        return;
    // Before the main window is shown (the first document, at start) the
    // panels wait hidden for it: shown now, the window manager would neither
    // keep them above a main window it does not know yet nor place them
    // against a view that has not taken its place. The start shows them.
    const bool frameShown = window()->isVisible();
    doc->m_scenarioDlg.DestroyWindow();
    doc->m_scenarioDlg.SetVisibleOnCreate(frameShown);
    doc->m_scenarioDlg.Create(CScenarioDlg::IDD, this);
    doc->m_referencesDlg.DestroyWindow();
    doc->m_referencesDlg.SetVisibleOnCreate(frameShown);
    doc->m_referencesDlg.Create(CReferencesDlg::IDD, this);
    PlacePanels();
    doc->UpdatePanels();
}

void CKalpenView::PlacePanels()
{
    CKalpenDoc* doc = GetDocument();
    if (!doc)
        return;
    QDialog* scenario = doc->m_scenarioDlg.GetWindow();
    QDialog* references = doc->m_referencesDlg.GetWindow();
    QWidget* frame = window();
    if (!frame->isVisible())
        return;   // the panels wait hidden for the main window
    // Where the maximised main window and the panels' frames really are.
    WaitUntilPlaced(frame);
    for (QDialog* panel : {scenario, references})
        if (panel && !panel->isVisible())
            panel->show();
    WaitUntilPlaced(scenario);
    WaitUntilPlaced(references);

    // The SCENARIO panel's whole window one pixel above and left of the
    // view's client area, the REFERENCES panel's from its last column of
    // pixels, at the same height.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    int scenarioWidth = 0;
    if (scenario) {
        scenario->move(origin + QPoint(-1, -1));
        doc->m_nScenarioDlgHeight = scenario->frameGeometry().height();
        scenarioWidth = scenario->frameGeometry().width();
    }
    if (references)
        references->move(origin + QPoint(scenarioWidth - 2, -1));
    for (QDialog* panel : {scenario, references})
        if (panel)
            panel->raise();
}

// The built-in scenarios in the order of the menu.
void CKalpenView::OnPresetDistance() { LoadTemplate(BuiltinScenarios()[0]); }
void CKalpenView::OnPresetAngle() { LoadTemplate(BuiltinScenarios()[1]); }
void CKalpenView::OnPresetIndex() { LoadTemplate(BuiltinScenarios()[2]); }
void CKalpenView::OnPresetCircles() { LoadTemplate(BuiltinScenarios()[3]); }
void CKalpenView::OnPresetCup() { LoadTemplate(BuiltinScenarios()[4]); }

void CKalpenView::LoadTemplate(const CBuiltinScenario& builtin)
{
    CKalpenDoc* doc = GetDocument();
    if (!doc || !doc->NewDocumentIfSaved())
        return;
    builtin.build(doc->m_scenario);
    doc->SetTitle(FromCp1252(doc->m_scenario.m_strName));
    doc->UpdatePanels();
}
