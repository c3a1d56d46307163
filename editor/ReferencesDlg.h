#pragma once
// The REFERENCES panel: the scenario's points and constructions in twelve
// lists, the name and description of the reference selected or to be added,
// and the buttons that add, describe and remove. Everything it decides goes
// through its document's editing rules; the panel keeps only what the user
// typed last, to put it back when code page 1252 cannot hold a new text.

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <array>
#include <string>

class CKalpenDoc;
class QListWidget;

class CReferencesDlg : public CDialog {
public:
    enum { IDD = 132 };
    CReferencesDlg();
    ~CReferencesDlg() override;

    // The list box of a kind's list (10 and 11 give the parallels'), nullptr
    // without a window.
    QListWidget* ListOfKind(int nKind) const;
    // The document's name and description go to the edits; the change
    // handlers do not run for it.
    void ShowValues();
    // Lists emptied, or filled from the scenario, or one entry appended or
    // removed, without running the selection handlers.
    void ClearLists();
    void AppendEntry(int nKind, const std::string& strName);
    void RemoveEntry(int nKind, const std::string& strName);

    // The handlers, as the controls call them.
    void OnSelect(int nKind);
    void OnChangeFields();
    void OnModifyDescription();
    void OnDelete();

    CKalpenDoc* m_pDoc = nullptr;
    std::array<CButton, 12> m_btnAdd;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}       // Enter does nothing
    void OnCancel() override {}   // nor Escape: the panel stays until the next document

private:
    int m_nUpdating = 0;          // > 0 while the program writes into the controls
    QString m_strTypedName;       // the edits' texts as last accepted
    QString m_strTypedText;
};
