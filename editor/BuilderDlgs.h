#pragma once
// The measure builder's three modal dialogs: the name of a new measure, the
// keyword (a measure function) with its reminder, and the operator.

#include "platform/ui/Dialog.h"

#include <QString>

// The keyword dialog's entries, in order: entry n gives MeasureFunction n + 1.
extern const char* const kKeywordEntries[7];
// The operator dialog's entries: entry n gives OperatorCode n + 1.
extern const char* const kOperatorEntries[10];
// The reminder the keyword dialog shows under its list.
QString KeywordReminder();

class CNewMeasureDlg : public CDialog {
public:
    enum { IDD = 133 };
    explicit CNewMeasureDlg(QWidget* pParent = nullptr);
    ~CNewMeasureDlg() override;

    QString m_strMeasureName; // edit 1024, at most 20 characters
    static constexpr int kMaxNameLength = 20;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CKeywordDlg : public CDialog {
public:
    enum { IDD = 137 };
    explicit CKeywordDlg(QWidget* pParent = nullptr);
    ~CKeywordDlg() override;

    int m_nKeywordIndex = 0; // list 1045, 0-based; -1 none selected
    QString m_strReminder;   // read-only 1048

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class COperatorDlg : public CDialog {
public:
    enum { IDD = 141 };
    explicit COperatorDlg(QWidget* pParent = nullptr);
    ~COperatorDlg() override;

    int m_nOperatorIndex = 0; // list 1047, 0-based; -1 none selected

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
