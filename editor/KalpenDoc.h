#pragma once
// The editor's document: one scenario, its editing state and rules
// (CKalpenEditing, whose members are the document's own), the SCENARIO and
// REFERENCES panels and the pick dialog. Its file is the scenario's own
// serialisation and nothing else.

#include "editor/PickRefsDlg.h"
#include "editor/ReferencesDlg.h"
#include "editor/ScenarioDlg.h"
#include "editor/WidgetPrompts.h"
#include "editor/core/KalpenEditing.h"
#include "platform/ui/Document.h"

#include <memory>
#include <string>

class CFrameWnd;

class CKalpenDoc : public CDocument, public CKalpenEditing {
public:
    CKalpenDoc();
    ~CKalpenDoc() override;

    // ---- File ----

    void Serialize(CArchive& ar) override;
    // What is pending is abandoned, the scenario emptied and named "Aucun".
    bool OnNewDocument() override;
    // What is pending is abandoned and the scenario emptied before the read;
    // a read that fails leaves an empty scenario (the template then starts a
    // new document, bound to no file).
    bool OnOpenDocument(const QString& path) override;
    // The save question; its file dialog starts in "Scenarios".
    bool SaveModified() override;
    void OnFileSave() override;
    void OnFileSaveAs() override;
    // The save question, then a new scenario; false when the question was cancelled.
    bool NewDocumentIfSaved();

    // ---- The panels as a whole ----

    // The panels' parts of a new scenario: process and description ".",
    // "Sur mesure" off, the reference lists emptied.
    void ResetEditor();
    // Shows the whole scenario afresh: counts, first point selected, first
    // measure current, every list and field.
    void UpdatePanels();
    // The current measure's number, total, description and process.
    void ShowCurrentMeasure();
    void FillMeasureCombo();
    void SelectMeasure(int nNumber);
    // The current measure's process rendered into m_strProcess and, when it
    // is valid, into the panel's process text; false when it is invalid.
    bool RenderProcess();
    // RenderProcess, with "Processus non valide, appuyez sur "Suprimer"."
    // when the process is invalid.
    void CheckProcess();
    void FillReferenceLists();
    void ClearReferenceLists();

    // The SCENARIO panel's fields as typed (code page 1252).
    void SetScenarioName(const std::string& strName);
    void SetRxType(const std::string& strText);
    void SetMeasureText(const std::string& strText);

    // The main frame, parent of the pick dialog; nullptr before it exists.
    CFrameWnd* GetMainFrame() const;

    CScenarioDlg m_scenarioDlg;
    CReferencesDlg m_referencesDlg;
    std::unique_ptr<CPickRefsDlg> m_pPickDlg;
    CWidgetPrompts m_widgetPrompts;

protected:
    void OnEditModified() override;
    void OnReferenceAppended(int nListKind, const std::string& strName) override;
    void OnReferenceRemoved(int nListKind, const std::string& strName) override;
    void OnReferenceFieldsChanged() override;
    void OnOwnScaleChanged(bool bOwnScale) override;
    void OnPickStarted(const std::string& strPrompt) override;
    void OnPickClosed() override;
    void OnMeasureAppended(const std::string& strName) override;
    void OnMeasureRemoved(int nIndex) override;
    void OnMeasureSelected(int nNumber) override;
    void OnProcessChanged() override;
};
