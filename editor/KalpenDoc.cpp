/*
 * Runs the document. Before each save or open, it sets the working folder to the scenarios folder.
 * It fills the SCENARIO and REFERENCES panels from m_scenario and keeps them in step through the
 * notices sent by the editing rules. UpdatePanels is the full refresh; each On... notice makes one
 * small change, such as appending or removing a single list entry. Text passes from the scenario's
 * code-page-1252 strings to the panels' QStrings through FromCp1252. A new pick dialog is created
 * for each pick and is owned by m_pPickDlg.
 */
#include "editor/KalpenDoc.h"

#include "editor/core/ProcessRender.h"
#include "model/Helpers.h"
#include "platform/archive/Archive.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Frame.h"

#include <QComboBox>

CKalpenDoc::CKalpenDoc()
{
    // The panels receive their back pointer to this document before either of them is created.
    m_scenarioDlg.m_pDoc = this;
    m_referencesDlg.m_pDoc = this;
    // Prompts go through the widget-based implementation held as a member. The destructor clears
    // this pointer before the members are torn down.
    m_pPrompts = &m_widgetPrompts;
}

CKalpenDoc::~CKalpenDoc()
{
    m_pPrompts = nullptr;
    m_pPickDlg.reset();
    m_scenario.DeleteAll();
}

// ---- File

void CKalpenDoc::Serialize(CArchive& ar)
{
    m_scenario.Serialize(ar);
}

bool CKalpenDoc::OnNewDocument()
{
    // The base class must succeed before the scenario is replaced. If it fails, the current
    // scenario stays as it is.
    if (!CDocument::OnNewDocument())
        return false;
    NewScenario();
    ResetEditor();
    return true;
}

bool CKalpenDoc::OnOpenDocument(const QString& path)
{
    BeginOpen();
    if (CDocument::OnOpenDocument(path))
        return true;
    OpenFailed();
    return false;
}

bool CKalpenDoc::SaveModified()
{
    SetWorkingFolder(kFolderScenarios);
    return CDocument::SaveModified();
}

void CKalpenDoc::OnFileSave()
{
    SetWorkingFolder(kFolderScenarios);
    CDocument::OnFileSave();
}

void CKalpenDoc::OnFileSaveAs()
{
    SetWorkingFolder(kFolderScenarios);
    CDocument::OnFileSaveAs();
}

bool CKalpenDoc::NewDocumentIfSaved()
{
    // If the save question is cancelled or fails, the scenario is left untouched.
    if (!SaveModified())
        return false;
    return OnNewDocument();
}

CFrameWnd* CKalpenDoc::GetMainFrame() const
{
    // Only a single-document template has a frame to give; any other template yields nullptr.
    auto* single = dynamic_cast<CSingleDocTemplate*>(GetDocTemplate());
    return single ? single->GetFrame() : nullptr;
}

// ---- Panels

void CKalpenDoc::ResetEditor()
{
    m_scenarioDlg.m_strProcessText = QStringLiteral(".");
    m_scenarioDlg.m_strMeasureText = QStringLiteral(".");
    m_scenarioDlg.m_bOwnScale = 0;
    ClearReferenceLists();
}

void CKalpenDoc::ClearReferenceLists()
{
    m_referencesDlg.ClearLists();
    ClearReferenceState();
}

void CKalpenDoc::FillReferenceLists()
{
    // The generic lambda accepts any of the scenario's lists; each element must have an m_strName.
    auto fill = [this](int kind, const auto& list) {
        for (const auto& element : list)
            m_referencesDlg.AppendEntry(kind, element->m_strName);
    };
    // Each call appends the names of one list under its kind number. The order of these calls is
    // the order in which the entries are appended.
    fill(14, m_scenario.m_layerLists);
    fill(12, m_scenario.m_ellipses);
    fill(13, m_scenario.m_polygons);
    fill(9, m_scenario.m_arrows);
    fill(1, m_scenario.m_points);
    fill(4, m_scenario.m_perpends);
    fill(6, m_scenario.m_middles);
    fill(5, m_scenario.m_parallels);
    fill(7, m_scenario.m_intersecs);
    fill(8, m_scenario.m_curves);
    fill(3, m_scenario.m_axes4);
    fill(2, m_scenario.m_axes2);
}

void CKalpenDoc::FillMeasureCombo()
{
    QComboBox* combo = m_scenarioDlg.MeasureCombo();
    if (!combo)
        return;
    // The combo is cleared first, so a refresh never doubles its entries. Row i then matches
    // measure i + 1, which ShowCurrentMeasure relies on.
    combo->clear();
    for (const auto& measure : m_scenario.m_measures)
        combo->addItem(FromCp1252(measure->m_strName));
}

void CKalpenDoc::UpdatePanels()
{
    RefreshFromScenario();
    m_scenarioDlg.m_strScenarioName = FromCp1252(m_scenario.m_strName);
    m_scenarioDlg.m_strRxType = FromCp1252(m_scenario.m_strText);
    // Any nonzero first id in the scenario's scale counts as an own scale.
    m_scenarioDlg.m_bOwnScale = m_scenario.m_scale.m_nId1 != 0 ? 1 : 0;
    FillMeasureCombo();
    FillReferenceLists();
    ShowCurrentMeasure();
    // The members are set first; ShowValues then puts them into the controls of each panel.
    m_scenarioDlg.ShowValues();
    m_referencesDlg.ShowValues();
}

void CKalpenDoc::ShowCurrentMeasure()
{
    SetCurrentMeasure(GetCurMeasure());
    m_scenarioDlg.m_nMeasureTotal = GetMeasureCount();
    m_scenarioDlg.m_nMeasureNumber = GetCurMeasure();
    const CMeasure* measure = GetMeasure();
    if (!measure) {
        m_scenarioDlg.m_strMeasureText = QStringLiteral(".");
        m_scenarioDlg.m_strProcessText = QStringLiteral(".");
        return;
    }
    m_scenarioDlg.m_strMeasureText = FromCp1252(measure->m_strText);
    if (QComboBox* combo = m_scenarioDlg.MeasureCombo())
        combo->setCurrentIndex(GetCurMeasure() - 1);
    // An invalid process leaves the panel's previous process text in place and shows the message.
    if (!RenderProcess() && m_pPrompts)
        m_pPrompts->ShowMessage(kInvalidProcessMessage, CKalpenPrompts::iconNone);
}

bool CKalpenDoc::RenderProcess()
{
    // With no token list there is no current measure.
    if (!GetTokens()) {
        // No current measure: its place shows the empty process. (A count and
        // a character: GCC 12 warns falsely, -Wrestrict, on a one-character
        // literal assigned here.)
        m_strProcess.assign(1, '.');
        m_scenarioDlg.m_strProcessText = QStringLiteral(".");
        return true;
    }
    // The rendered text is kept in m_strProcess even when it is invalid; only valid text reaches
    // the panel.
    CProcessRendering rendering = ::RenderProcess(m_scenario, *GetTokens());
    m_strProcess = rendering.text;
    if (rendering.valid)
        m_scenarioDlg.m_strProcessText = FromCp1252(m_strProcess);
    return rendering.valid;
}

void CKalpenDoc::CheckProcess()
{
    if (!RenderProcess() && m_pPrompts)
        m_pPrompts->ShowMessage(kInvalidProcessMessage, CKalpenPrompts::iconNone);
}

void CKalpenDoc::SelectMeasure(int nNumber)
{
    SetCurrentMeasure(nNumber);
    ShowCurrentMeasure();
    m_scenarioDlg.ShowValues();
}

void CKalpenDoc::SetScenarioName(const std::string& strName)
{
    m_scenario.m_strName = strName;
    // The window title follows the new name at once.
    SetTitle(FromCp1252(strName));
    SetModifiedFlag(true);
}

void CKalpenDoc::SetRxType(const std::string& strText)
{
    m_scenario.m_strText = strText;
    SetModifiedFlag(true);
}

void CKalpenDoc::SetMeasureText(const std::string& strText)
{
    CMeasure* measure = GetMeasure();
    // Number 0 means there is no current measure. The text then goes nowhere and the modified flag
    // stays as it was.
    if (GetCurMeasure() == 0 || !measure)
        return;
    measure->m_strText = strText;
    SetModifiedFlag(true);
}

// ---- Notices of the editing rules

void CKalpenDoc::OnEditModified()
{
    SetModifiedFlag(true);
}

void CKalpenDoc::OnReferenceAppended(int nListKind, const std::string& strName)
{
    m_referencesDlg.AppendEntry(nListKind, strName);
}

void CKalpenDoc::OnReferenceRemoved(int nListKind, const std::string& strName)
{
    m_referencesDlg.RemoveEntry(nListKind, strName);
}

void CKalpenDoc::OnReferenceFieldsChanged()
{
    m_referencesDlg.ShowValues();
}

void CKalpenDoc::OnOwnScaleChanged(bool bOwnScale)
{
    m_scenarioDlg.m_bOwnScale = bOwnScale ? 1 : 0;
    m_scenarioDlg.ShowValues();
}

void CKalpenDoc::OnPickStarted(const std::string& strPrompt)
{
    // A new dialog replaces any earlier one, which the unique_ptr destroys when it is reassigned.
    m_pPickDlg = std::make_unique<CPickRefsDlg>();
    m_pPickDlg->m_pDoc = this;
    m_pPickDlg->m_strPrompt = QString::fromStdString(strPrompt);
    CFrameWnd* frame = GetMainFrame();
    // If creation fails, the object stays in m_pPickDlg, but its window is neither moved nor
    // raised.
    if (!m_pPickDlg->Create(CPickRefsDlg::IDD, frame))
        return;
    // At the top left of the frame's client area, just below the SCENARIO panel.
    QDialog* w = m_pPickDlg->GetWindow();
    QPoint origin(0, 0);
    // Without a frame, the origin stays at the screen's top left. With a frame, the central
    // widget's corner is used when there is one, otherwise the frame's own corner.
    if (frame)
        origin = frame->centralWidget() ? frame->centralWidget()->mapToGlobal(QPoint(0, 0))
                                        : frame->mapToGlobal(QPoint(0, 0));
    // The view's PlacePanels sets m_nScenarioDlgHeight to the SCENARIO panel's frame height, so
    // the dialog sits just below that panel.
    w->move(origin + QPoint(0, m_nScenarioDlgHeight));
    w->raise();
    w->activateWindow();
}

void CKalpenDoc::OnPickClosed()
{
    // The dialog ends with IDCANCEL. The object itself remains until the next pick or until the
    // document is destroyed.
    if (m_pPickDlg)
        m_pPickDlg->EndDialog(IDCANCEL);
}

void CKalpenDoc::OnMeasureAppended(const std::string& strName)
{
    if (QComboBox* combo = m_scenarioDlg.MeasureCombo())
        combo->addItem(FromCp1252(strName));
}

void CKalpenDoc::OnMeasureRemoved(int nIndex)
{
    if (QComboBox* combo = m_scenarioDlg.MeasureCombo())
        combo->removeItem(nIndex);
}

void CKalpenDoc::OnMeasureSelected(int nNumber)
{
    SelectMeasure(nNumber);
}

void CKalpenDoc::OnProcessChanged()
{
    // The check runs before ShowValues, so the process text from a valid render is already in the
    // member when it is shown.
    CheckProcess();
    m_scenarioDlg.ShowValues();
}
