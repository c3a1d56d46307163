#pragma once
// The dialog windows of setup as its procedures see them: a dialog or a
// property-sheet page built from its template, whose procedure receives
// WM_INITDIALOG, WM_COMMAND for a control's click and WM_NOTIFY for the
// wizard's notifications; the property sheet in wizard mode that runs the
// pages; and the modal dialog box.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <map>
#include <vector>

class CDlgWindow;
class CPropertySheet;
class QLabel;
class QVBoxLayout;

using HWND = CDlgWindow*;
// The program's instance as setup's windows and files need it: on this
// platform its own file, whose folder holds the installation files.
struct HINSTANCE {
    QString file;
};
using DLGPROC = intptr_t (*)(HWND hDlg, unsigned message, uintptr_t wParam, intptr_t lParam);

enum : unsigned { WM_NOTIFY = 0x004E, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111 };

// Wizard notifications (the lParam of WM_NOTIFY). The answer a procedure
// leaves with SetMsgResult: for PSN_WIZNEXT and PSN_WIZBACK, -1 stays on
// the page, 0 goes on, a dialog id goes to that page; for PSN_WIZFINISH,
// non-zero stays.
enum : intptr_t { PSN_SETACTIVE = -200, PSN_KILLACTIVE = -201, PSN_RESET = -203, PSN_WIZBACK = -206,
                  PSN_WIZNEXT = -207, PSN_WIZFINISH = -208 };
enum : unsigned { PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4 };
enum : int { PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_CANCEL = 5 };
enum : unsigned { PSH_PROPSHEETPAGE = 0x8, PSH_WIZARD = 0x20, PSH_NOAPPLYNOW = 0x80 };

struct PROPSHEETPAGE {
    unsigned dwSize = 0;
    unsigned dwFlags = 0;
    HINSTANCE hInstance;
    int pszTemplate = 0;
    QString pszTitle;
    DLGPROC pfnDlgProc = nullptr;
    intptr_t lParam = 0;
};

struct PROPSHEETHEADER {
    unsigned dwSize = 0;
    unsigned dwFlags = 0;
    QWidget* hwndParent = nullptr;
    HINSTANCE hInstance;
    QString pszCaption;
    unsigned nPages = 0;
    unsigned nStartPage = 0;
    const PROPSHEETPAGE* ppsp = nullptr;
};

// Runs the wizard; 1 when it ended with Finish, 0 when cancelled, -1 when
// it could not be shown.
int PropertySheet(const PROPSHEETHEADER& header);
// Runs a modal dialog; the value given to EndDialog (IDCANCEL on Escape).
int DialogBox(const HINSTANCE& instance, int templateId, QWidget* owner, DLGPROC proc);

// The window of a dialog or page: its controls by id, its procedure.
class CDlgWindow : public QWidget {
public:
    CDlgWindow(int templateId, DLGPROC proc, CPropertySheet* sheet, QWidget* parent);

    int TemplateId() const { return m_templateId; }
    CPropertySheet* Sheet() const { return m_sheet; }
    QWidget* Item(int id) const;
    intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam);
    intptr_t m_msgResult = 0;
    QDialog* m_modal = nullptr; // the dialog box that holds it, when modal

    // Template building: the icon at the left, then texts and controls one
    // under the other.
    void AddIcon(int iconId);
    QLabel* AddText(const QString& text);
    void AddControl(int id, QWidget* control);
    void AddSpacing(int pixels);
    // Buttons side by side, at the right.
    void AddButtonRow(std::initializer_list<std::pair<int, QWidget*>> buttons);
    QString m_caption;

private:
    int m_templateId;
    DLGPROC m_proc;
    CPropertySheet* m_sheet;
    std::map<int, QPointer<QWidget>> m_items;
    QVBoxLayout* m_column;
};

// Builds a dialog template's controls into its window (setup's resources).
void BuildDialogTemplate(int templateId, CDlgWindow& window);

// Controls of a dialog.
QWidget* GetDlgItem(HWND hDlg, int id);
void SetDlgItemText(HWND hDlg, int id, const QString& text);
QString GetDlgItemText(HWND hDlg, int id);
void CheckDlgButton(HWND hDlg, int id, unsigned check);
unsigned IsDlgButtonChecked(HWND hDlg, int id);
void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId);
void EndDialog(HWND hDlg, intptr_t result);
void SetMsgResult(HWND hDlg, intptr_t result);

// The sheet that holds a page.
void PropSheet_SetWizButtons(HWND hPage, unsigned flags);
// Removes the page at that index (not the page shown).
void PropSheet_RemovePage(HWND hPage, int index);
// The index of the page made from that dialog template; -1 when the sheet
// has no such page (or it was removed).
int PropSheet_IdToIndex(HWND hPage, int templateId);
void PropSheet_PressButton(HWND hPage, int button);

class CPropertySheet : public QDialog {
public:
    explicit CPropertySheet(const PROPSHEETHEADER& header);

    void SetWizButtons(unsigned flags);
    void RemovePage(int index);
    int IdToIndex(int templateId) const;
    void PressButton(int button);
    // The page shown and its window (nullptr before the sheet runs).
    int CurrentTemplate() const;
    HWND CurrentPage() const;
    int PageCount() const { return int(m_pages.size()); }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Page {
        PROPSHEETPAGE psp;
        CDlgWindow* window = nullptr;
    };
    void Show(int index);
    void Move(intptr_t notification, int step);
    void Finish();

    std::vector<Page> m_pages;
    int m_current = -1;
    QLabel* m_heading;
    class QStackedWidget* m_stack;
    class QPushButton *m_back, *m_next, *m_finish, *m_cancel;
    bool m_ending = false;
};
