#pragma once
// setup's entry point, its hidden main window and its registry functions,
// with the setup data that the wizard fills in and the installation reads.

#include "setup/PropSheet.h"

#include <QString>

#include <functional>

struct INSTALLINFO {
    HINSTANCE hInst;          // the program: its own file, whose folder holds the installation files
    int iInstall_Type = 0;    // the id of the type's radio button
    int iCustom_Options1 = 0; // the main programs
    int iCustom_Options2 = 0; // the libraries
    int iCustom_Options3 = 0; // the ODBC drivers
    QString pszDestPath;      // the installation folder (a string of any length here)
};

extern INSTALLINFO setupInfo;
extern int gLicenseAccepted; // 1 once the licence agreement was answered Oui
extern bool bCreated;        // set at the main window's first position change

// Installation types: the ids of their radio buttons.
enum : int { IDC_UNINSTALL = 1024, IDC_CONFIGURED = 1026, IDC_STANDARD = 1027 };

inline constexpr const char* kUserInfoKey = "Software\\Brenak\\Kalvor\\UserInfo\\";
inline constexpr const char* kDestinationValue = "DestinationPath";
inline constexpr const char* kErrorCaption = "Kalvor Install Error";

// The program: keeps its instance in setupInfo.hInst, makes its hidden window,
// whose creation starts the installation, and runs the message loop; the
// loop's exit code.
int WinMain(int argc, char** argv);
bool InitApplication(const HINSTANCE& instance);
// The hidden main window "Kalvor Installation"; its creation reads the
// recorded folder and posts itself command 100, which runs the installation
// and ends the program.
bool InitInstance(const HINSTANCE& instance, int showCommand);

// Records the installation folder under the machine's "UserInfo" key; false
// when it could not be stored.
bool RuntimeRegistration(const INSTALLINFO& info);
bool RegisterString(const QString& subKey, const QString& valueName, const QString& text);
// The text of a machine value; the buffer keeps what it held when the key or
// the value is missing.
bool GetRegString(const QString& subKey, const QString& valueName, QString& buffer);

// setup's own message boxes, with their caption. A hook set by tests gets
// them; without one, the message-box hook of the dialog layer does (text
// and type), else the screen.
int SetupMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type);
using SetupMessageHook = std::function<int(const QString& text, const QString& caption, unsigned type)>;
void SetSetupMessageHook(SetupMessageHook hook);
