#include "editor/KalpenView.h"

#include "editor/EditorIds.h"
#include "editor/KalpenDoc.h"
#include "editor/core/BuiltinScenarios.h"
#include "platform/text/Cp1252.h"

#include <QPainter>

#include <iterator>

CKalpenView::CKalpenView()
{
    // The menu's items in the order of the built-in scenarios.
    static constexpr int kPresetIds[] = {ID_PRESET_DISTANCE, ID_PRESET_ANGLE, ID_PRESET_INDEX, ID_PRESET_CIRCLES,
                                         ID_PRESET_CUP};
    const auto builtins = BuiltinScenarios();
    for (size_t i = 0; i < builtins.size() && i < std::size(kPresetIds); ++i) {
        const CBuiltinScenario* builtin = &builtins[i];
        MapCommand(kPresetIds[i], [this, builtin] { LoadTemplate(*builtin); });
    }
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
    doc->m_scenarioDlg.DestroyWindow();
    doc->m_scenarioDlg.Create(CScenarioDlg::IDD, this);
    doc->m_referencesDlg.DestroyWindow();
    doc->m_referencesDlg.Create(CReferencesDlg::IDD, this);
    PlacePanels();
    doc->UpdatePanels();
}

void CKalpenView::PlacePanels()
{
    CKalpenDoc* doc = GetDocument();
    if (!doc)
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    QDialog* scenario = doc->m_scenarioDlg.GetWindow();
    QDialog* references = doc->m_referencesDlg.GetWindow();
    // The SCENARIO panel one pixel above and left of the view's client area,
    // the REFERENCES panel from its last column of pixels, at the same height.
    int scenarioWidth = 0;
    if (scenario) {
        doc->m_nScenarioDlgHeight = scenario->frameGeometry().height();
        scenarioWidth = scenario->frameGeometry().width();
        scenario->move(origin + QPoint(-1, -1));
        scenario->raise();
    }
    if (references) {
        references->move(origin + QPoint(scenarioWidth - 2, -1));
        references->raise();
    }
}

void CKalpenView::LoadTemplate(const CBuiltinScenario& builtin)
{
    CKalpenDoc* doc = GetDocument();
    if (!doc || !doc->NewDocumentIfSaved())
        return;
    builtin.build(doc->m_scenario);
    doc->SetTitle(FromCp1252(doc->m_scenario.m_strName));
    doc->UpdatePanels();
}
