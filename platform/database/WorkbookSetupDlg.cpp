/*
 * Builds and runs the workbook driver's connection dialog. The constructor fixes the dialog's size
 * and caption and copies the driver name and workbook path from the prompt. BuildControls lays out
 * two read-only fields, a message and OK/Cancel, and DoDataExchange puts the two strings into
 * those fields. RunWorkbookSetupDialog shows the dialog modally and reports whether it was
 * confirmed.
 */
#include "platform/database/WorkbookSetupDlg.h"

#include <QDir>

CWorkbookSetupDlg::CWorkbookSetupDlg(const CConnectionPrompt& prompt, QWidget* pParent)
    : CDialog(IDD, pParent), m_bCreating(prompt.creating)
{
    m_template.cx = 260;
    m_template.cy = 92;
    m_template.caption = QStringLiteral("Pilote Excel : classeur");
    m_template.centred = true;
    m_strDriver = QString::fromStdString(prompt.driver);
    // The path is shown with the platform's own separators, so on Windows "C:/data/a.xls" appears
    // as "C:\data\a.xls".
    m_strWorkbook = QDir::toNativeSeparators(QString::fromStdString(prompt.workbookPath));
}

CWorkbookSetupDlg::~CWorkbookSetupDlg() = default;

void CWorkbookSetupDlg::BuildControls(QDialog*)
{
    AddStatic(QStringLiteral("Pilote :"), QRect(7, 9, 40, 8));
    AddEdit(IDC_DRIVER, QRect(50, 7, 203, 12), esReadOnly);
    AddStatic(QStringLiteral("Classeur :"), QRect(7, 27, 40, 8));
    AddEdit(IDC_WORKBOOK, QRect(50, 25, 203, 12), esReadOnly);
    // m_bCreating is set in the constructor's initialiser list, so it is known before the controls
    // are built.
    AddStatic(m_bCreating ? QStringLiteral("Le classeur est créé s'il n'existe pas encore ; le tableau y est ajouté.")
                          : QStringLiteral("Les données sont ajoutées à ce classeur."),
              QRect(7, 45, 246, 16));
    AddButton(IDOK, QStringLiteral("OK"), QRect(148, 71, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(203, 71, 50, 14));
}

void CWorkbookSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DRIVER, m_strDriver);
    DDX_Text(pDX, IDC_WORKBOOK, m_strWorkbook);
}

bool RunWorkbookSetupDialog(const CConnectionPrompt& prompt, QWidget* parent)
{
    CWorkbookSetupDlg dlg(prompt, parent);
    // Only OK counts as confirmation; Cancel or closing the dialog any other way gives false.
    return dlg.DoModal() == IDOK;
}
