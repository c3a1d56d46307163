/*
 * The setup wizard's pages and the checks behind them. CreateWizard builds six pages (welcome,
 * licence, type, destination, options, install), each handled by a dialog procedure that reads and
 * writes the shared setupInfo and gLicenseAccepted. The licence must be answered Oui before the
 * welcome page's Next goes on, through a modal agreement or its own page. The type page seeds the
 * components and, for a standard installation, removes the destination and options pages and takes
 * the default folder. A page vetoes Next by showing an error and setting the message result to -1.
 */
#include "setup/instwiz.h"

#include "platform/ui/MessageBox.h"
#include "setup/infinst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Kept in a function-local static so SetDefaultDestPathHook can replace the default;
// DefaultDestPath returns a copy.
QString& DefaultFolder()
{
    static QString folder = QStringLiteral("/opt/Kalvor");
    return folder;
}

void Error(HWND hDlg, const QString& text)
{
    SetupMessageBox(hDlg, text, QString::fromLatin1(kErrorCaption), MB_OK | MB_ICONSTOP);
}

// Ends setup from a dialog: a modal agreement answers Non, a page cancels
// the wizard.
void EndSetup(HWND hDlg)
{
    // A non-null Sheet() means the dialog is a wizard page; otherwise it is the modal agreement,
    // ended as if Non were answered.
    if (hDlg->Sheet())
        PropSheet_PressButton(hDlg, PSBTN_CANCEL);
    else
        EndDialog(hDlg, IDC_NO);
}

// The page procedures switch on the notification code carried in lParam; any other message gives
// 0.
intptr_t Notification(unsigned message, intptr_t lParam)
{
    return message == WM_NOTIFY ? lParam : 0;
}

// The licence text beside setup, into the agreement's edit.
void LoadLicense(HWND hDlg)
{
    // license.txt is looked up in the folder of the program's own file, not the working directory.
    const QString path = QFileInfo(setupInfo.hInst.file).absolutePath() + QStringLiteral("/license.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An agreement that cannot be shown cannot be accepted.
        Error(hDlg, QStringLiteral("Error opening license file: %1").arg(QDir::toNativeSeparators(path)));
        EndSetup(hDlg);
        return;
    }
    if (file.size() > kMaxLicenseBytes) {
        Error(hDlg, QStringLiteral("Error allocating memory for license text."));
        EndSetup(hDlg);
        return;
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(kMaxLicenseBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxLicenseBytes) {
        Error(hDlg, QStringLiteral("Error reading license file: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    SetDlgItemText(hDlg, IDC_LICENSE_TEXT, QString::fromUtf8(bytes));
}

} // namespace

QString DefaultDestPath()
{
    return DefaultFolder();
}

void SetDefaultDestPathHook(const QString& folder)
{
    DefaultFolder() = folder;
}

// The checks run in order and the first that fails gives the text shown; empty means the folder is
// accepted. For example "opt/app" is not a full path, "/tmp/a$b" holds a refused character, and
// "/no/such/app" is refused when /no/such is not a folder.
QString DestinationRefusal(const QString& folder)
{
    // A folder of only spaces counts as empty.
    if (folder.trimmed().isEmpty())
        return QStringLiteral("Please type the folder to install into.");
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("The folder \"%1\" is not a full path: type one that starts with /, such as %2.")
            .arg(folder, DefaultDestPath());
    // Every code point below 0x20 is a control character and refused, as are the five listed
    // characters.
    for (QChar c : folder)
        if (c.unicode() < 0x20 || QStringLiteral("\"\\$`%").contains(c))
            return QStringLiteral("The folder \"%1\" holds a character that a menu entry cannot carry "
                                  "(\" \\ $ ` % or a control character): choose another.")
                .arg(folder);
    // cleanPath drops a trailing slash and resolves "..", so "/opt/app/" is checked as "/opt/app"
    // with parent /opt.
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 is a file, not a folder.").arg(info.filePath());
    // Only the parent must exist; the installation folder itself may still be missing.
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("The folder %1 does not exist: the installation folder must be made in a folder that exists.")
            .arg(info.absolutePath());
    return QString();
}

void FillInPropertyPage(PROPSHEETPAGE* psp, int idDlg, const QString& title, DLGPROC proc)
{
    // Each page gets setup's instance and lParam 0; pszTemplate holds the dialog id.
    psp->dwSize = sizeof(PROPSHEETPAGE);
    psp->dwFlags = 0;
    psp->hInstance = setupInfo.hInst;
    psp->pszTemplate = idDlg;
    psp->pszTitle = title;
    psp->pfnDlgProc = proc;
    psp->lParam = 0;
}

int CreateWizard(QWidget* owner, const HINSTANCE& instance)
{
    // The array's order is the wizard's order; Install_Type later removes pages by their dialog
    // ids, not by these indexes.
    PROPSHEETPAGE pages[6];
    FillInPropertyPage(&pages[0], IDD_WELCOME, QStringLiteral("Welcome"), Welcome);
    FillInPropertyPage(&pages[1], IDD_LICENSE, QStringLiteral("License"), License);
    FillInPropertyPage(&pages[2], IDD_TYPE, QStringLiteral("Install Type"), Install_Type);
    FillInPropertyPage(&pages[3], IDD_DESTINATION, QStringLiteral("Install Destination"), Install_Destination);
    FillInPropertyPage(&pages[4], IDD_OPTIONS, QStringLiteral("Custom Options"), Custom_Options);
    FillInPropertyPage(&pages[5], IDD_INSTALL, QStringLiteral("Install"), Install);

    PROPSHEETHEADER header;
    header.dwSize = sizeof(PROPSHEETHEADER);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = QStringLiteral("Kalvor Install");
    header.nPages = 6;
    header.nStartPage = 0;
    header.ppsp = pages;
    return PropertySheet(header);
}

intptr_t Welcome(HWND hDlg, unsigned message, uintptr_t, intptr_t lParam)
{
    switch (Notification(message, lParam)) {
    case PSN_SETACTIVE:
        PropSheet_SetWizButtons(hDlg, PSWIZB_NEXT);
        break;
    case PSN_WIZNEXT:
        // The licence is answered before anything else: Non ends setup.
        if (!gLicenseAccepted) {
            // The modal agreement uses the same License procedure; with no sheet it ends through
            // EndDialog with IDC_YES or IDC_NO.
            if (DialogBox(setupInfo.hInst, IDD_LICENSE, hDlg, License) == IDC_YES) {
                gLicenseAccepted = 1;
            } else {
                // -1 keeps this page while Cancel ends the wizard.
                SetMsgResult(hDlg, -1);
                PropSheet_PressButton(hDlg, PSBTN_CANCEL);
            }
        }
        break;
    default:
        break;
    }
    return true;
}

intptr_t License(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        LoadLicense(hDlg);
        return true;
    case WM_COMMAND:
        if (wParam == IDC_YES || wParam == IDC_NO) {
            // This ends the modal agreement; on the wizard's page the buttons pressed below take
            // over.
            EndDialog(hDlg, intptr_t(wParam));
            // On the wizard's page: Oui goes on, Non ends setup.
            if (hDlg->Sheet()) {
                gLicenseAccepted = wParam == IDC_YES ? 1 : 0;
                PropSheet_PressButton(hDlg, wParam == IDC_YES ? PSBTN_NEXT : PSBTN_CANCEL);
            }
        }
        return true;
    case WM_NOTIFY:
        // The buttons the welcome page leaves, also when Back comes here
        // from the type page (whose Finish must not start the work here).
        if (lParam == PSN_SETACTIVE)
            PropSheet_SetWizButtons(hDlg, PSWIZB_NEXT);
        else if (lParam == PSN_WIZNEXT && !gLicenseAccepted)
            SetMsgResult(hDlg, -1);
        return true;
    default:
        return false;
    }
}

intptr_t Install_Type(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    auto buttons = [hDlg] {
        PropSheet_SetWizButtons(hDlg, setupInfo.iInstall_Type == IDC_UNINSTALL ? PSWIZB_BACK | PSWIZB_FINISH
                                                                                : PSWIZB_BACK | PSWIZB_NEXT);
    };
    switch (message) {
    case WM_INITDIALOG:
        // Defaults: a standard installation with the main programs and libraries, without the ODBC
        // drivers.
        setupInfo.iInstall_Type = IDC_STANDARD;
        setupInfo.iCustom_Options1 = 1;
        setupInfo.iCustom_Options2 = 1;
        setupInfo.iCustom_Options3 = 0;
        return true;
    case WM_COMMAND: {
        const int id = int(wParam);
        // Other command ids are left unhandled (false).
        if (id != IDC_STANDARD && id != IDC_CONFIGURED && id != IDC_UNINSTALL)
            return false;
        setupInfo.iInstall_Type = id;
        // The range 1024 to 1027 covers all three type buttons, so only the chosen one stays
        // checked.
        CheckRadioButton(hDlg, IDC_UNINSTALL, IDC_STANDARD, id);
        buttons();
        // Uninstall keeps the component flags as they were; configured also turns on the ODBC
        // drivers (1), standard turns them off (0).
        if (id != IDC_UNINSTALL) {
            setupInfo.iCustom_Options1 = 1;
            setupInfo.iCustom_Options2 = 1;
            setupInfo.iCustom_Options3 = id == IDC_CONFIGURED ? 1 : 0;
        }
        return true;
    }
    case WM_NOTIFY:
        if (lParam == PSN_SETACTIVE) {
            // Restores the choice and the buttons after Back returns to this page.
            CheckRadioButton(hDlg, IDC_UNINSTALL, IDC_STANDARD, setupInfo.iInstall_Type);
            buttons();
        } else if (lParam == PSN_WIZNEXT && setupInfo.iInstall_Type == IDC_STANDARD) {
            // A standard installation goes straight to the last page: the
            // components and folder pages go, each once, found by what they
            // are (after a Back, the indexes are no longer theirs).
            for (int page : {IDD_OPTIONS, IDD_DESTINATION})
                if (const int index = PropSheet_IdToIndex(hDlg, page); index >= 0)
                    PropSheet_RemovePage(hDlg, index);
            // With the destination page gone, the default folder replaces any folder typed before.
            setupInfo.pszDestPath = DefaultDestPath();
        }
        return true;
    default:
        return false;
    }
}

intptr_t Install_Destination(HWND hDlg, unsigned message, uintptr_t, intptr_t lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // The folder shown when the page is first created; PSN_SETACTIVE then shows whatever
        // setupInfo holds.
        setupInfo.pszDestPath = DefaultDestPath();
        return true;
    case WM_NOTIFY:
        if (lParam == PSN_SETACTIVE) {
            SetDlgItemText(hDlg, IDC_DESTINATION, setupInfo.pszDestPath);
            PropSheet_SetWizButtons(hDlg, PSWIZB_BACK | PSWIZB_NEXT);
        } else if (lParam == PSN_WIZNEXT) {
            // The trimmed text is checked and stored cleaned: " /opt/app/ " becomes "/opt/app".
            const QString folder = GetDlgItemText(hDlg, IDC_DESTINATION).trimmed();
            const QString refusal = DestinationRefusal(folder);
            if (!refusal.isEmpty()) {
                Error(hDlg, refusal);
                SetMsgResult(hDlg, -1);
            } else {
                setupInfo.pszDestPath = QDir::cleanPath(folder);
            }
        }
        return true;
    default:
        return false;
    }
}

intptr_t Custom_Options(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Each click flips its flag between 0 and 1, since ! yields a bool.
        if (wParam == IDC_OPTION1)
            setupInfo.iCustom_Options1 = !setupInfo.iCustom_Options1;
        else if (wParam == IDC_OPTION2)
            setupInfo.iCustom_Options2 = !setupInfo.iCustom_Options2;
        else if (wParam == IDC_OPTION3)
            setupInfo.iCustom_Options3 = !setupInfo.iCustom_Options3;
        return true;
    case WM_NOTIFY:
        if (lParam == PSN_SETACTIVE) {
            // The boxes follow setupInfo on every activation, so changes made by the type page
            // show here.
            CheckDlgButton(hDlg, IDC_OPTION1, unsigned(setupInfo.iCustom_Options1));
            CheckDlgButton(hDlg, IDC_OPTION2, unsigned(setupInfo.iCustom_Options2));
            CheckDlgButton(hDlg, IDC_OPTION3, unsigned(setupInfo.iCustom_Options3));
            PropSheet_SetWizButtons(hDlg, PSWIZB_BACK | PSWIZB_NEXT);
        } else if (lParam == PSN_WIZNEXT
                   && !(setupInfo.iCustom_Options1 || setupInfo.iCustom_Options2 || setupInfo.iCustom_Options3)) {
            Error(hDlg, QStringLiteral("Choose at least one element to install."));
            SetMsgResult(hDlg, -1);
        }
        return true;
    default:
        return false;
    }
}

intptr_t Install(HWND hDlg, unsigned message, uintptr_t, intptr_t lParam)
{
    // The last page only sets its buttons and returns true for every message.
    if (message == WM_NOTIFY && lParam == PSN_SETACTIVE)
        PropSheet_SetWizButtons(hDlg, PSWIZB_BACK | PSWIZB_FINISH);
    return true;
}
