#pragma once
// Dialogs with data exchange, as the programs use them: a dialog object that
// exists without a window, whose window is built from its template (the
// controls laid out in dialog units, each under its id) as a modeless window
// by Create or a modal one by DoModal. Its members are exchanged with the
// controls by DoDataExchange, whose checks refuse the exchange with the
// standard message. Enter is OK and Escape is Cancel; a button click is a
// command for its id.

#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class CDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

// One run of DoDataExchange: the direction, the dialog, and the control the
// last exchange used, which gets the focus when a check refuses.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlg, bool bSaveAndValidate);

    // The control with that id, remembered as the one being exchanged;
    // nullptr when the dialog has none.
    QWidget* PrepareCtrl(int nIDC);
    QWidget* PrepareEditCtrl(int nIDC);
    // Ends the exchange as refused: the focus goes to the last control (its
    // text selected for an edit) and UpdateData returns false. Called after
    // the refusal message has been shown.
    [[noreturn]] void Fail();
    int LastControl() const { return m_idLastControl; }

    bool m_bSaveAndValidate;  // true: controls -> members, with the checks
    CDialog* m_pDlgWnd;
    QDialog* m_pWnd;          // the dialog's window

private:
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

class CDialog {
public:
    explicit CDialog(int nIDTemplate, QWidget* pParentWnd = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Modeless: builds the window and its controls, runs OnInitDialog, shows
    // it (unless told otherwise below). False when the window already exists
    // or there is no application.
    bool Create(int nIDTemplate, QWidget* pParentWnd);
    // Whether Create shows the window it builds (true, as a template made
    // visible does); a window created hidden is shown by its caller.
    void SetVisibleOnCreate(bool bVisible) { m_bVisibleOnCreate = bVisible; }
    // Modal: IDOK or IDCANCEL (the value given to EndDialog); -1 when the
    // window cannot be made. The window is destroyed before it returns.
    int DoModal();
    // Destroys the window; false when there is none. Called from one of the
    // dialog's own handlers, the window is hidden and detached at once and
    // deleted when the event loop regains control.
    bool DestroyWindow();
    bool IsWindowCreated() const;
    QDialog* GetWindow() const;
    QWidget* GetDlgItem(int nID) const;
    int GetTemplateId() const { return m_nIDTemplate; }

    // Exchanges the members with the controls; false when a check refused
    // or there is no window.
    bool UpdateData(bool bSaveAndValidate = true);
    // Modal: ends the dialog with that result. Modeless: hides the window.
    void EndDialog(int nResult);

    virtual void OnOK();
    virtual void OnCancel();
    // A command from a control: IDOK -> OnOK, IDCANCEL -> OnCancel, else the
    // handler mapped to the id. False when nothing handles it.
    virtual bool OnCommand(int nID);
    // A scroll bar of the dialog scrolled by the user: its scroll code
    // (ScrollBar.h), the position that goes with it and the bar's id. The
    // bar does not move unless the handler sets its position.
    virtual void OnHScroll(int nSBCode, int nPos, int nIDScrollBar);
    virtual void OnVScroll(int nSBCode, int nPos, int nIDScrollBar);

    // Dialog units to pixels, from the template font's base units: the
    // average width of the 52 Latin letters and the line height; x is
    // width / 4 per unit and y is height / 8, rounded. A window whose font
    // draws one of its texts wider than its control (the font's glyphs are
    // wide for their average) stretches its horizontal unit as far as that
    // text needs (HorizontalStretch), and so does this mapping afterwards.
    QRect MapDialogRect(const QRect& du) const;
    static QSize BaseUnits(const QFont& font);
    // 1 unless the texts of the window needed more room.
    double HorizontalStretch() const { return m_dStretch; }
    // The room a control keeps between its text and its frame, in dialog
    // units on each side at the template's font: a static's text and a check
    // box's stop a unit short of the next control; an edit's text and a
    // button's caption stand two units inside the frame. The window widens
    // (HorizontalStretch) until its texts have it.
    enum TextMargin { tmStatic, tmCheck, tmEdit, tmButton };
    static int TextMarginUnits(TextMargin kind);
    // Builds the template's controls once, neither initialised nor shown,
    // and destroys them: the stretch group then knows how much this
    // template's texts need, before a window of the group is made. Nothing
    // when the window exists.
    void FitTemplateTexts();

protected:
    // What the template gives besides its controls.
    struct Template {
        int cx = 100, cy = 50;            // client size in dialog units
        QString caption;                  // shown when hasCaption
        bool hasCaption = true;           // false: no title bar, a drawn border
        bool thinBorder = false;          // without caption: one-pixel border, else a dialog frame
        bool tool = false;                // a panel over its owner (WindowPlacement.h): modeless side panels
        bool centred = false;             // centred on the screen
        bool paintAtOnce = false;         // modeless: painted before Create returns (no input processed)
        QString fontFamily = QStringLiteral("MS Sans Serif");
        int fontPoints = 8;
        // Windows that stand together (a column of panels) share one stretch
        // of the horizontal unit: the largest any of them has needed.
        const char* stretchGroup = nullptr;
    };
    Template m_template;

    // Lays out the template's controls in the new window (AddControl or the
    // Add... helpers below).
    virtual void BuildControls(QDialog* pWnd) = 0;
    // Registers a control under its id (also its object name, unless it has
    // one); a button's click becomes the command of that id.
    void AddControl(int nID, QWidget* pControl);
    virtual void DoDataExchange(CDataExchange* pDX);
    // Default: UpdateData(false) shows the members; returns true.
    virtual bool OnInitDialog();
    // Message map: the handler of a control's command.
    void MapCommand(int nID, std::function<void()> handler);

    // Controls of a template, placed in dialog units. A static has no id.
    enum EditStyle : unsigned {
        esReadOnly = 0x1,
        esMultiLine = 0x2,    // a plain text edit, word-wrapped
        esVScroll = 0x4,      // multi-line: a vertical scroll bar when needed
        esUpperCase = 0x8,    // text shown and typed in capitals
        esNumber = 0x10,      // only digits can be typed
        esCentre = 0x20,      // centred text (one line)
        esPassword = 0x40,
    };
    QLabel* AddStatic(const QString& text, const QRect& du, Qt::Alignment align = Qt::AlignLeft);
    QWidget* AddEdit(int nID, const QRect& du, unsigned styles = 0);
    QPushButton* AddButton(int nID, const QString& text, const QRect& du, bool bDefault = false);
    QCheckBox* AddCheckBox(int nID, const QString& text, const QRect& du);
    // A radio button; bGroupStart begins a new group of mutually exclusive ones.
    QRadioButton* AddRadioButton(int nID, const QString& text, const QRect& du, bool bGroupStart = false);
    QComboBox* AddComboBox(int nID, const QRect& du, bool bEditable = false);
    QListWidget* AddListBox(int nID, const QRect& du);
    // A scroll bar, horizontal unless told otherwise; its actions come to
    // OnHScroll or OnVScroll.
    QScrollBar* AddScrollBar(int nID, const QRect& du, Qt::Orientation orientation = Qt::Horizontal);
    // The widest text a one-line edit of the template must show whole (a
    // coordinate's "9999"): the window widens for it as for its static texts.
    void ReserveEditText(int nID, const QString& widest);

private:
    friend class CDataExchange;
    friend class CDialogWindow;
    friend void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

    bool BuildWindow(QWidget* pParentWnd, bool bModal);
    // Widens the built window and its controls until every static text,
    // caption, reserved edit text and entry of a closed drop-down list
    // fits at the window's font with its margins (at most by a quarter).
    void FitTexts(QDialog* pWnd);
    void DetachWindow(bool bDeleteNow);
    void Dispatch(int nID);
    void DispatchScroll(Qt::Orientation orientation, int nSBCode, int nPos, int nID);
    // The radio buttons of the group that starts at nIDC, in order.
    std::vector<QRadioButton*> RadioGroup(int nIDC) const;

    int m_nIDTemplate;
    QWidget* m_pParentWnd;
    QPointer<QDialog> m_pWnd;
    std::map<int, QPointer<QWidget>> m_controls;
    std::vector<int> m_controlOrder;        // ids in the order they were added
    std::vector<int> m_groupStarts;         // ids of the radio buttons that start a group
    QButtonGroup* m_pCurrentGroup = nullptr;
    std::map<int, std::function<void()>> m_commands;
    bool m_bModal = false;
    bool m_bEnded = false;                  // modal: EndDialog came before the loop started
    int m_nDispatchDepth = 0;               // commands of this dialog being handled
    QSize m_baseUnits;                      // of the window's font
    double m_dStretch = 1.0;                // of the horizontal unit, for the texts to fit
    int m_nModalResult = IDCANCEL;
    bool m_bVisibleOnCreate = true;
};

// Text of a control: an edit, a static, a button or an editable combo box.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value);
// Integers in decimal; refused with "Entrez un entier." when the text is not one.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Numbers shown as %g with precision 15 and read in the C locale; refused
// with "Entrez un nombre." when the text is not a finite number, an empty
// or blank text included.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// Check box: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Radio group starting at nIDC: the index of the checked button, -1 when none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo box and list box: the selected index (-1 none) or the selected text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBString(CDataExchange* pDX, int nIDC, QString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& value);
void DDX_LBString(CDataExchange* pDX, int nIDC, QString& value);

// Checks, run when saving only (loading sets an edit's length limit for DDV_MaxChars).
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);

// The numbers of the data exchange, in the C locale whatever the desktop's.
QString FormatDialogDouble(double value);                 // %.15g
bool ParseDialogDouble(const QString& text, double& value);
bool ParseDialogInt(const QString& text, int& value);
