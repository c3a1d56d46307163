#pragma once
// The export of results to spreadsheet workbooks: the export dialog
// (template 165), from which the current workbook is created or chosen and
// the measurement exported, and the new-workbook dialog (template 167).
// The current workbook is the application's (m_strWorkbookTitle and
// m_strWorkbookPath, for the run only). Controls are named after their ids.

#include "model/Scenario.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>

// Messages of the export.
inline constexpr const char* kMsgNoExcelDriver = "Le driver ODBC Excel n'est pas installé.";
inline constexpr const char* kMsgChooseScenarioFirst = "Il faut tout d'abord selectionner un scénario!";
inline constexpr const char* kMsgExportScenarioOpenError = "Erreur d'ouverture du fichier scénario!";
inline constexpr const char* kMsgCreationError = "Erreur lors de la création du fichier :";
inline constexpr const char* kMsgWrongFileType = "Mauvais type de fichier!";
inline constexpr const char* kMsgSelectWorkbook = "Selectionnez un fichier !";
inline constexpr const char* kMsgExportError = "Erreur: ";

// "Exportation": the current workbook, its creation and selection, and the
// EXPORTATION button (disabled when export is not allowed).
class CExportDlg : public CDialog {
public:
    enum { IDD = 165 };
    enum : int { IDC_CREATE = 1059, IDC_SELECT = 1060, IDC_CURRENT_WORKBOOK = 1061 };

    explicit CExportDlg(QWidget* pParent = nullptr);
    ~CExportDlg() override;

    CButton m_btnExport;          // IDOK, "EXPORTATION"
    QString m_strCurrentWorkbook; // title of the current workbook, read-only
    bool m_bExportAllowed = true; // the settings command clears it

    // The first installed driver whose name holds "Excel" (case counts),
    // empty when none does or the list cannot be read.
    static QString GetExcelDriverName();

    // "Création": a workbook with the current scenario's table, which
    // becomes the current workbook once the table exists.
    void OnCreateWorkbook();
    // "Sélection": an existing .xls becomes the current workbook.
    void OnSelectWorkbook();
    // Disables the export button when export is not allowed.
    void OnPaint();

    // One row for a measurement in the current workbook, after the dialog was
    // left with EXPORTATION; "Export.wav" once the row is in. Uses no window
    // of the dialog.
    void ExportMeasures(CScenario* scenario, const std::string& patientCp1252, int64_t date, int side);

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    QPointer<QObject> m_pPaintFilter;
};

// "Nouveau fichier (.xls)": the name of the workbook to create, at most 16
// characters, a plain file name of the "Database" folder.
class CNewXlsDlg : public CDialog {
public:
    enum { IDD = 167 };
    enum : int { IDC_NAME = 1064 };
    static constexpr int kMaxNameChars = 16;

    explicit CNewXlsDlg(QWidget* pParent = nullptr);
    ~CNewXlsDlg() override;

    QString m_strName;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
