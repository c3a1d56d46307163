// The two commands that open the export dialog: the settings command, where
// the current workbook is only created or chosen, and the document's F2,
// which exports the measurement when the dialog is left with EXPORTATION.

#include "measuring/ExportDlg.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "model/Helpers.h"
#include "platform/text/Cp1252.h"

void CKalvorApp::OnExportSettings()
{
    SetWorkingFolder(kFolderDatabase);
    CExportDlg dlg(m_pMainWnd);
    dlg.m_strCurrentWorkbook = FromCp1252(m_strWorkbookTitle);
    dlg.m_bExportAllowed = false;
    dlg.DoModal();
}

void CKalvorDoc::OnExport()
{
    SetWorkingFolder(kFolderDatabase);
    CKalvorApp& app = KalvorApp();
    CExportDlg dlg(app.GetMainWnd());
    dlg.m_strCurrentWorkbook = FromCp1252(app.m_strWorkbookTitle);
    if (dlg.DoModal() == IDOK)
        dlg.ExportMeasures(&m_scenario, m_strPatient, m_date, m_nSide);
}
