#pragma once
// The pick dialog: the references of the element (or the scale) pending,
// filled one slot at a time from the REFERENCES panel's selection. Always
// modeless; its document's rules decide what a slot accepts.

#include "platform/ui/Dialog.h"

#include <QString>

class CKalpenDoc;

class CPickRefsDlg : public CDialog {
public:
    enum { IDD = 135 };
    CPickRefsDlg();
    ~CPickRefsDlg() override;

    // "Ajouter": the selected reference offered to the next slot.
    void OnAddReference();
    // "Valider": commits once every slot is filled, then closes.
    void OnOK() override;
    // "Annuler": abandons the element or the scale and closes.
    void OnCancel() override;

    QString m_strPrompt;          // 1043
    CKalpenDoc* m_pDoc = nullptr;

    static constexpr int kSlotIds[6] = {1039, 1040, 1041, 1042, 1045, 1046};

protected:
    void BuildControls(QDialog* pWnd) override;
    // The slots' texts are the document's pick slots.
    void DoDataExchange(CDataExchange* pDX) override;
};
