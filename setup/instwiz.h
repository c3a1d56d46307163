#pragma once
// The wizard: six pages (welcome, licence, installation type, folder,
// components, ready) that fill in the setup data.

#include "setup/PropSheet.h"

#include <QString>

// Dialog templates.
enum : int { IDD_INSTALL = 101, IDD_WELCOME = 102, IDD_OPTIONS = 103, IDD_LICENSE = 104, IDD_TYPE = 105,
             IDD_DESTINATION = 107 };
// Controls.
enum : int { IDC_OPTION1 = 9, IDC_OPTION2 = 10, IDC_OPTION3 = 11, IDC_YES = 101, IDC_NO = 102,
             IDC_DESTINATION = 1024, IDC_LICENSE_TEXT = 1010 };
enum : int { IDI_SETUP = 300 };

// Builds the six pages and runs the wizard: 1 when it ended with Finish,
// 0 when it was cancelled (or setup was ended from a page).
int CreateWizard(QWidget* owner, const HINSTANCE& instance);
void FillInPropertyPage(PROPSHEETPAGE* psp, int idDlg, const QString& title, DLGPROC proc);

intptr_t Welcome(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t License(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t Install_Type(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t Install_Destination(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t Custom_Options(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t Install(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);

// The folder a standard installation uses and the folder page proposes:
// "/opt/Kalvor", or the folder a test's hook puts in its place.
QString DefaultDestPath();
void SetDefaultDestPathHook(const QString& folder);

// Why a folder typed on the folder page cannot be the installation folder;
// empty when it can. The folder must be a full path inside a folder that
// exists, not a file, and hold none of the characters that a desktop
// entry's command line cannot carry as they are.
QString DestinationRefusal(const QString& folder);

// The largest licence text setup shows.
inline constexpr qint64 kMaxLicenseBytes = 1 << 20;
