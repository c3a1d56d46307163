#pragma once
// The SCENARIO panel: the scenario's name and radiograph type, its own scale,
// the measures with the current one's number, description and process, and
// the measure builder: one button per kind of token, appended at the end.
// The rules are the document's (CKalpenEditing); the panel opens the
// dialogs and shows the result.

#include "platform/ui/Dialog.h"

#include <QString>

class CKalpenDoc;
class QComboBox;

class CScenarioDlg : public CDialog {
public:
    enum { IDD = 130 };
    CScenarioDlg();
    ~CScenarioDlg() override;

    QComboBox* MeasureCombo() const;
    // The members go to the controls; the change handlers do not run for it.
    void ShowValues();

    void OnSelectMeasure();
    void OnChangeScenarioName();
    void OnChangeRxType();
    void OnChangeMeasureText();
    void OnNewMeasure();
    void OnDeleteMeasure();
    void OnModifyScale();
    void OnKeyword();
    void OnOperator();
    void OnOpenParen();
    void OnCloseParen();
    void OnReference();
    void OnSeparator();
    void OnConstant();
    void OnRemoveToken();
    // "Processus trop long." when the current measure holds 100 tokens.
    bool IsProcessFull();

    QString m_strRxType;         // 1001, at most 20 characters
    QString m_strScenarioName;   // 1000, at most 18 characters
    QString m_strMeasureText;    // 1025
    int m_nMeasureNumber = 0;    // 1030 "N°"
    QString m_strProcessText;    // 1026
    int m_nMeasureTotal = 0;     // 1024 "sur :"
    int m_bOwnScale = 0;         // 1050 "Sur mesure"
    CKalpenDoc* m_pDoc = nullptr;

    static constexpr int kMaxNameLength = 18;
    static constexpr int kMaxRxTypeLength = 20;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}       // Enter does nothing
    void OnCancel() override {}   // nor Escape: the panel stays until the next document

private:
    // Reads one edit; false (the edit takes back its last text) when code
    // page 1252 cannot hold what was typed.
    bool ReadTyped(int nID, QString& accepted, std::string& bytes);

    int m_nUpdating = 0;
};
