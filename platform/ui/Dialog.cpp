/*
 * Runs template-built dialogs on Qt widgets: CDialog builds a CDialogWindow, places controls given
 * in dialog units and widens the window when texts do not fit. Button clicks, Enter, Escape and
 * scroll bar notifications come back to it as command ids. Data moves between members and controls
 * through the DDX_ and DDV_ functions called from DoDataExchange inside UpdateData. A refusal
 * shows a message, focuses the control and throws ExchangeRefused, which only UpdateData catches,
 * so the rest of the exchange is skipped. Windows come from BuildWindow and are torn down by
 * DetachWindow, which defers deletion while one of the dialog's handlers is running.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {

// Thrown by CDataExchange::Fail and caught by UpdateData only.
struct ExchangeRefused {};

// Reads the text a control shows, according to its kind; a widget of any other kind gives its
// window title, matching SetControlText's fallback.
QString ControlText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return w->windowTitle();
}

void SetControlText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // Back to the start, so a text longer than the field shows its beginning.
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        // Stored descriptions break lines with CR LF.
        QString plain = text;
        // Only CR LF pairs become LF; ControlText reads back toPlainText, so the text it returns
        // breaks lines with LF alone.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        p->setPlainText(plain);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Only an editable combo has an edit text; a drop-down list is left as it is.
        if (c->isEditable())
            c->setEditText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else {
        w->setWindowTitle(text);
    }
}

// The standard refusal of a data exchange: the message, then the failure.
[[noreturn]] void Refuse(CDataExchange* pDX, const QString& message)
{
    // Fail throws ExchangeRefused and never returns, which is what makes [[noreturn]] hold.
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// a * b / c rounded half away from zero, in 64 bits so the product cannot overflow: MulDivRound(7,
// 6, 4) = (42 + 2) / 4 = 11, and -11 for -7. Every caller divides by 4 or 8.
int MulDivRound(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

// A pixel abscissa of the window once its horizontal unit is stretched.
int StretchedX(int x, double stretch)
{
    // Exactly 1.0 skips the floating-point path, so an unstretched window keeps its integer
    // coordinates; e.g. 101 * 1.25 = 126.25 gives 126.
    return stretch == 1.0 ? x : int(std::lround(x * stretch));
}

// FitTexts stops widening at this factor, whether or not the texts fit, so a window grows by about
// a quarter at most.
constexpr double kMaxStretch = 1.25;

// The widest text an edit must show whole, as its template reserves it.
constexpr char kWidestTextProperty[] = "widestText";

// What a control's text needs beside it in the window: the text's width, and
// the control's own pixels that its frame, margins or indicator take.
struct TextRoom {
    QString text;          // as shown, mnemonics left out
    // Set only for labels: a wrapped text is checked against the label's height rather than line
    // by line.
    bool wrapped = false;
    int frame = 0;         // the control's width that the text cannot use
    int margin = 0;        // on each side of the text, in dialog units
};

// Gathers what TextsFit needs for one control, or nullopt for the kinds it does not check and for
// blank texts. The frame is measured at the control's current size: whatever the style does not
// give to the text is frame, a width that stays fixed when the control stretches.
std::optional<TextRoom> RoomOf(const QWidget* w)
{
    TextRoom room;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        room.text = label->text();
        room.wrapped = label->wordWrap();
        // The label's margin lies inside its contents rectangle, so it is added to the frame
        // separately.
        room.frame = w->width() - label->contentsRect().width() + 2 * label->margin();
        room.margin = CDialog::TextMarginUnits(CDialog::tmStatic);
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // An edit is checked against the text ReserveEditText stored on it, not against its
        // contents; with none stored, the blank text makes RoomOf skip it.
        room.text = edit->property(kWidestTextProperty).toString();
        if (edit->hasFrame())
            room.frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        room.margin = CDialog::TextMarginUnits(CDialog::tmEdit);
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        room.text = button->text();
        room.text.remove(QLatin1Char('&'));
        QStyleOptionButton option;
        option.initFrom(w);
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        room.margin = CDialog::TextMarginUnits(CDialog::tmButton);
        if (qobject_cast<const QCheckBox*>(w)) {
            contents = QStyle::SE_CheckBoxContents;
            room.margin = CDialog::TextMarginUnits(CDialog::tmCheck);
        } else if (qobject_cast<const QRadioButton*>(w)) {
            contents = QStyle::SE_RadioButtonContents;
            room.margin = CDialog::TextMarginUnits(CDialog::tmCheck);
        }
        // The frame is whatever the style's content rectangle leaves of the button's width, which
        // includes the indicator of a check or radio box.
        room.frame = w->width() - w->style()->subElementRect(contents, &option, w).width();
    } else if (auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable()) {
        // A closed list shows its chosen entry beside the arrow: the box must
        // be as wide as its style makes a box for the widest entry. The edit
        // field alone is not enough room, as the label is drawn inside it.
        const QFontMetrics fm(w->font());
        for (int i = 0; i < combo->count(); ++i) {
            const QString entry = combo->itemText(i);
            // Widths compare trimmed, but the entry is kept as it is; among equally wide entries
            // the first wins.
            if (fm.horizontalAdvance(entry.trimmed()) > fm.horizontalAdvance(room.text.trimmed()))
                room.text = entry;
        }
        QStyleOptionComboBox option;
        option.initFrom(w);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = room.text;
        const int textWidth = fm.horizontalAdvance(room.text.trimmed());
        const QSize contents(textWidth, fm.height());
        // The style's box for the widest entry, less that entry's width, leaves the arrow, frame
        // and padding that the text cannot use.
        room.frame = w->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, w).width() - textWidth;
    } else {
        return std::nullopt;
    }
    // A control with nothing to show never forces a stretch.
    if (room.text.trimmed().isEmpty())
        return std::nullopt;
    return room;
}

// Whether every static text, caption, reserved edit text and drop-down entry among the
// window's controls fits its control, with the margins its kind keeps, once
// the window is stretched by that much. Margins are counted at the font's
// own base units.
bool TextsFit(const QList<QWidget*>& controls, double stretch, const QSize& units)
{
    for (const QWidget* w : controls) {
        const std::optional<TextRoom> room = RoomOf(w);
        if (!room)
            continue;
        const QRect r = w->geometry();
        // A horizontal dialog unit is a quarter of the average character width: 2 units at a base
        // width of 7 px give (14 + 2) / 4 = 4 px a side, 8 in all.
        const int margins = 2 * MulDivRound(room->margin, units.width(), 4);
        // Both edges are stretched separately, as FitTexts will place them, so the rounding
        // matches the final layout.
        const int width =
            StretchedX(r.left() + r.width(), stretch) - StretchedX(r.left(), stretch) - room->frame - margins;
        const QFontMetrics fm(w->font());
        if (room->wrapped) {
            auto* label = static_cast<const QLabel*>(w);
            // The 100000-pixel bound leaves the measured height free to grow, so the test is
            // whether the wrapped text overflows the label's height.
            const int height = label->contentsRect().height() - 2 * label->margin();
            if (fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, room->text).height() > height)
                return false;
            continue;
        }
        // Each line of a multi-line text must fit by itself.
        for (const QString& line : room->text.split(QLatin1Char('\n')))
            if (fm.horizontalAdvance(line.trimmed()) > width)   // trailing blanks take no room
                return false;
    }
    return true;
}

// Index of the first item whose text begins with value, ignoring case; -1 when none.
template <class Texts>
int FindPrefix(int count, const Texts& textAt, const QString& value)
{
    // A linear scan in item order: when several items share the prefix, the lowest index wins.
    for (int i = 0; i < count; ++i)
        if (textAt(i).startsWith(value, Qt::CaseInsensitive))
            return i;
    return -1;
}

} // namespace

// ---- The window ----------------------------------------------------------

// The Qt window of a CDialog: turns Enter, Escape and closing into the
// dialog's commands, and draws the border of a template without caption.
class CDialogWindow : public QDialog {
public:
    CDialogWindow(CDialog* owner, QWidget* parent, Qt::WindowFlags flags, int border)
        : QDialog(parent, flags), m_pOwner(owner), m_nBorder(border)
    {
    }

    // QDialog calls accept and reject itself, closing the window calling reject, for example; both
    // go through the dialog's command route, so OnOK's validation and any override apply.
    void accept() override { Command(IDOK); }
    void reject() override { Command(IDCANCEL); }

    void Command(int nID)
    {
        // DetachWindow clears m_pOwner, so a window waiting for deleteLater no longer calls into
        // its dialog.
        if (m_pOwner)
            m_pOwner->Dispatch(nID);
    }

    void Scroll(Qt::Orientation orientation, int nSBCode, int nPos, int nID)
    {
        if (m_pOwner)
            m_pOwner->DispatchScroll(orientation, nSBCode, nPos, nID);
    }

    // Written by CDialog::DetachWindow, hence public.
    CDialog* m_pOwner;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Keypad Enter carries KeypadModifier; masking it out lets it count as a plain Enter.
        const auto mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            // A push button with the focus takes Enter; otherwise the default
            // button; otherwise the OK command.
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
                focused->click();
                return;
            }
            // The first visible default button decides: it is clicked when enabled, and otherwise
            // Enter is swallowed without sending OK.
            for (QPushButton* b : findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isVisible()) {
                    if (b->isEnabled())
                        b->click();
                    return;
                }
            }
            // With no default button, Enter acts as OK, which OnOK validates.
            Command(IDOK);
            return;
        }
        if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            Command(IDCANCEL);
            return;
        }
        // Other keys, and Enter or Escape with modifiers, get QDialog's handling.
        QDialog::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        QDialog::paintEvent(e);
        if (m_nBorder == 0)
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        // m_nBorder nested one-pixel rectangles, drawn inward; the -1 keeps the right and bottom
        // edges inside the widget.
        for (int i = 0; i < m_nBorder; ++i)
            p.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
    }

private:
    // 0 for a template with a caption, 1 for a thin border, 2 otherwise, as BuildWindow chooses.
    int m_nBorder;
};

// ---- CDataExchange -------------------------------------------------------

CDataExchange::CDataExchange(CDialog* pDlg, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlg), m_pWnd(pDlg->GetWindow())
{
}

// Records the control so that Fail can focus it; each DDX call prepares its control before any
// check, so a refusal points at the right one.
QWidget* CDataExchange::PrepareCtrl(int nIDC)
{
    m_idLastControl = nIDC;
    m_bEditLastControl = false;
    return m_pDlgWnd->GetDlgItem(nIDC);
}

QWidget* CDataExchange::PrepareEditCtrl(int nIDC)
{
    QWidget* w = PrepareCtrl(nIDC);
    m_bEditLastControl = true;
    return w;
}

void CDataExchange::Fail()
{
    // The last prepared id may have no widget; the exception is thrown all the same.
    if (QWidget* w = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        w->setFocus(Qt::OtherFocusReason);
        // Only a line edit prepared as an edit gets its text selected, ready to be typed over.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && m_bEditLastControl)
            e->selectAll();
    }
    throw ExchangeRefused{};
}

// ---- CDialog -------------------------------------------------------------

CDialog::CDialog(int nIDTemplate, QWidget* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// A destructor reached from inside one of this dialog's handlers must not delete the window
// mid-event, so deletion is then deferred.
CDialog::~CDialog() { DetachWindow(m_nDispatchDepth == 0); }

bool CDialog::BuildWindow(QWidget* pParentWnd, bool bModal)
{
    // One window at a time, and only under a QApplication, since widgets cannot exist under a bare
    // QCoreApplication.
    if (m_pWnd || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;

    Qt::WindowFlags flags = Qt::Dialog;
    if (m_template.tool)
        flags = PanelWindowFlags(m_template.hasCaption);
    else if (m_template.hasCaption)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::FramelessWindowHint;
    // A window without a caption is frameless, so paintEvent draws its border.
    const int border = m_template.hasCaption ? 0 : m_template.thinBorder ? 1 : 2;
    auto* w = new CDialogWindow(this, pParentWnd, flags, border);
    if (m_template.tool)
        SetUpPanelWindow(w);
    QFont font(m_template.fontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(m_template.fontPoints);
    w->setFont(font);
    m_pWnd = w;
    m_bModal = bModal;
    m_pCurrentGroup = nullptr;
    // The units come from the font applied to the window, and the stretch starts again at 1.0, so
    // MapDialogRect places the controls unstretched before FitTexts measures them.
    m_baseUnits = BaseUnits(w->font());
    m_dStretch = 1.0;
    // A fixed size from the template's dialog units; FitTexts may widen it afterwards.
    w->setFixedSize(MapDialogRect(QRect(0, 0, m_template.cx, m_template.cy)).size());
    if (m_template.hasCaption)
        w->setWindowTitle(m_template.caption);
    // The controls must exist before FitTexts measures them, and the final width must be known
    // before centring.
    BuildControls(w);
    FitTexts(w);
    if (m_template.centred)
        CentreOnScreen(w, pParentWnd, m_template.hasCaption);
    return true;
}

bool CDialog::Create(int nIDTemplate, QWidget* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!BuildWindow(pParentWnd, false))
        return false;
    OnInitDialog();
    if (!m_pWnd)
        return false;   // the initialisation destroyed the window
    if (!m_bVisibleOnCreate)
        return true;
    m_pWnd->show();
    if (m_template.paintAtOnce) {
        // Shown and painted now, before the caller's work; no input is taken.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The events processed above may have destroyed the window.
        if (m_pWnd)
            m_pWnd->repaint();
    }
    return true;
}

int CDialog::DoModal()
{
    // Without an explicit parent, the window is parented to what DialogOwner returns.
    QWidget* parent = m_pParentWnd ? m_pParentWnd : DialogOwner();
    if (!BuildWindow(parent, true))
        return -1;
    // IDCANCEL unless EndDialog records another result before the loop ends.
    m_nModalResult = IDCANCEL;
    m_bEnded = false;
    QPointer<QDialog> w = m_pWnd;
    OnInitDialog();
    // exec is skipped when OnInitDialog destroyed or rebuilt the window or already called
    // EndDialog: a done() issued before exec has no loop to end.
    if (w && w == m_pWnd && !m_bEnded)
        w->exec();
    m_bEnded = false;
    // exec has returned, so none of the window's handlers is on the stack and it can be deleted at
    // once.
    DetachWindow(true);
    return m_nModalResult;
}

void CDialog::FitTemplateTexts()
{
    // Builds a window only to run FitTexts; what outlives it is the shared stretch that FitTexts
    // records for the template's stretch group.
    if (m_pWnd || !BuildWindow(nullptr, false))
        return;
    DetachWindow(true);
}

bool CDialog::DestroyWindow()
{
    if (!m_pWnd)
        return false;
    // Inside one of this dialog's handlers (depth above zero), the window is hidden and deleted
    // later rather than under the running event.
    DetachWindow(m_nDispatchDepth == 0);
    return true;
}

void CDialog::DetachWindow(bool bDeleteNow)
{
    // The dialog's state is cleared before the window goes; the controls are the window's children
    // and are deleted with it.
    QPointer<QDialog> w = m_pWnd;
    m_pWnd = nullptr;
    m_controls.clear();
    m_controlOrder.clear();
    m_groupStarts.clear();
    m_pCurrentGroup = nullptr;
    if (!w)
        return;
    static_cast<CDialogWindow*>(w.data())->m_pOwner = nullptr;
    if (bDeleteNow) {
        delete w.data();
    } else {
        // One of this dialog's own handlers is running inside the window.
        w->hide();
        w->deleteLater();
    }
}

bool CDialog::IsWindowCreated() const { return !m_pWnd.isNull(); }

QDialog* CDialog::GetWindow() const { return m_pWnd; }

QWidget* CDialog::GetDlgItem(int nID) const
{
    if (!m_pWnd)
        return nullptr;
    auto it = m_controls.find(nID);
    // The QPointer gives null for a control deleted meanwhile.
    return it == m_controls.end() ? nullptr : it->second.data();
}

bool CDialog::UpdateData(bool bSaveAndValidate)
{
    if (!m_pWnd)
        return false;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // Runs the DDX and DDV calls in order: a refusal skips every call after it, while members
        // exchanged before it keep their new values.
        DoDataExchange(&dx);
    } catch (const ExchangeRefused&) {
        return false;
    }
    return true;
}

void CDialog::EndDialog(int nResult)
{
    if (!m_pWnd)
        return;
    // A modeless dialog is only hidden, keeping its window and its controls' values.
    if (m_bModal) {
        m_nModalResult = nResult;
        m_bEnded = true;
        // done ends exec's loop; DoModal returns m_nModalResult, not exec's value.
        m_pWnd->done(nResult);
    } else {
        m_pWnd->hide();
    }
}

void CDialog::OnOK()
{
    // A refused validation keeps the dialog open, with the focus on the refused control.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(int nID)
{
    // IDOK and IDCANCEL always take the built-in route, so they never reach m_commands.
    if (nID == IDOK) {
        OnOK();
        return true;
    }
    if (nID == IDCANCEL) {
        OnCancel();
        return true;
    }
    auto it = m_commands.find(nID);
    // An unmapped id, or one mapped to an empty function, counts as not handled.
    if (it == m_commands.end() || !it->second)
        return false;
    it->second();
    return true;
}

void CDialog::Dispatch(int nID)
{
    // Counts nested dispatches so that DestroyWindow and the destructor know a handler is on the
    // stack; the catch keeps the count right when a handler throws.
    ++m_nDispatchDepth;
    try {
        OnCommand(nID);
    } catch (...) {
        --m_nDispatchDepth;
        throw;
    }
    --m_nDispatchDepth;
}

void CDialog::DispatchScroll(Qt::Orientation orientation, int nSBCode, int nPos, int nID)
{
    // The same depth count as Dispatch.
    ++m_nDispatchDepth;
    try {
        if (orientation == Qt::Horizontal)
            OnHScroll(nSBCode, nPos, nID);
        else
            OnVScroll(nSBCode, nPos, nID);
    } catch (...) {
        --m_nDispatchDepth;
        throw;
    }
    --m_nDispatchDepth;
}

// The default scroll handlers ignore the notification.
void CDialog::OnHScroll(int, int, int) {}

void CDialog::OnVScroll(int, int, int) {}

// A later mapping for an id replaces the earlier one.
void CDialog::MapCommand(int nID, std::function<void()> handler) { m_commands[nID] = std::move(handler); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog()
{
    // Member to control, so the controls show the members' values when the window opens.
    UpdateData(false);
    return true;
}

QSize CDialog::BaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    // The average width of the 52 letters, rounded: width / 26 is twice the average, so 312 px
    // gives 12 and (12 + 1) / 2 = 6. Both units are at least 1.
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize(std::max(1, (width / 26 + 1) / 2), std::max(1, fm.height()));
}

QRect CDialog::MapDialogRect(const QRect& du) const
{
    QSize units = m_baseUnits;
    if (units.isEmpty() && !QGuiApplication::instance())
        units = QSize(4, 8);   // no fonts without an application: one pixel per unit
    // Before any window exists, the units are measured on the template's font, set as BuildWindow
    // sets it.
    if (units.isEmpty()) {
        QFont font(m_template.fontFamily);
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(m_template.fontPoints);
        units = BaseUnits(font);
    }
    // x 10 at a base width of 6 gives (60 + 2) / 4 = 15 px. Only x is stretched, and each edge is
    // mapped by itself, so controls that touch share one rounded edge.
    const int left = StretchedX(MulDivRound(du.x(), units.width(), 4), m_dStretch);
    const int top = MulDivRound(du.y(), units.height(), 8);
    const int right = StretchedX(MulDivRound(du.x() + du.width(), units.width(), 4), m_dStretch);
    const int bottom = MulDivRound(du.y() + du.height(), units.height(), 8);
    return QRect(left, top, right - left, bottom - top);
}

void CDialog::FitTexts(QDialog* pWnd)
{
    const QList<QWidget*> children = pWnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    double stretch = 1.0;
    // Tries 1.00, 1.01 and so on, taking the first factor at which every text fits, or the limit
    // when none does.
    while (stretch < kMaxStretch && !TextsFit(children, stretch, m_baseUnits))
        stretch += 0.01;
    if (m_template.stretchGroup) {
        // Dialogs of one stretch group share the widest factor seen so far in the process; one
        // built earlier is not widened again.
        static std::map<std::string, double> groups;
        double& shared = groups[m_template.stretchGroup];
        stretch = std::max(stretch, shared);
        shared = stretch;
    }
    if (stretch == 1.0)
        return;
    m_dStretch = stretch;
    // Only direct children are moved, and only horizontally, through StretchedX, as TextsFit
    // measured them.
    for (QWidget* child : children) {
        const QRect r = child->geometry();
        const int left = StretchedX(r.left(), stretch);
        child->setGeometry(left, r.top(), StretchedX(r.left() + r.width(), stretch) - left, r.height());
    }
    pWnd->setFixedWidth(StretchedX(pWnd->width(), stretch));
}

int CDialog::TextMarginUnits(TextMargin kind)
{
    switch (kind) {
    case tmStatic:
    case tmCheck:
        return 1;
    case tmEdit:
    case tmButton:
        return 2;
    }
    return 0;
}

// Takes effect only when called after the edit exists and before FitTexts runs, that is while the
// controls are being added; an id that is not a line edit is ignored.
void CDialog::ReserveEditText(int nID, const QString& widest)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(nID)))
        edit->setProperty(kWidestTextProperty, widest);
}

void CDialog::AddControl(int nID, QWidget* pControl)
{
    if (!m_pWnd || !pControl)
        return;
    m_controls[nID] = pControl;
    // m_controlOrder keeps the order of creation, which RadioGroup walks.
    m_controlOrder.push_back(nID);
    // Named by its id, so that a test or an accessibility tool finds it.
    if (pControl->objectName().isEmpty())
        pControl->setObjectName(QString::number(nID));
    if (auto* button = qobject_cast<QAbstractButton*>(pControl)) {
        auto* w = static_cast<CDialogWindow*>(m_pWnd.data());
        // The button is the connection's context, so the connection ends with the button; every
        // click of any kind of button, check or radio boxes included, becomes a command with its
        // id.
        QObject::connect(button, &QAbstractButton::clicked, button, [w, nID] { w->Command(nID); });
    }
}

QLabel* CDialog::AddStatic(const QString& text, const QRect& du, Qt::Alignment align)
{
    if (!m_pWnd)
        return nullptr;
    auto* label = new QLabel(text, m_pWnd);
    // AlignTop is always added, so the text sits at the top of a label taller than it.
    label->setAlignment(align | Qt::AlignTop);
    label->setGeometry(MapDialogRect(du));
    return label;
}

QWidget* CDialog::AddEdit(int nID, const QRect& du, unsigned styles)
{
    if (!m_pWnd)
        return nullptr;
    QWidget* edit = nullptr;
    if (styles & esMultiLine) {
        auto* e = new QPlainTextEdit(m_pWnd);
        e->setReadOnly(styles & esReadOnly);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy((styles & esVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Tab moves the focus instead of inserting a tab.
        e->setTabChangesFocus(true);
        // As narrow a margin as the system's edits: a box of a few lines
        // shows them.
        e->document()->setDocumentMargin(1);
        if (styles & esUpperCase) {
            // setPlainText fires textChanged again; the comparison stops the loop once toUpper
            // leaves the text unchanged.
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] {
                const QString text = e->toPlainText();
                const QString upper = text.toUpper();
                if (upper != text)
                    e->setPlainText(upper);
            });
        }
        edit = e;
    } else {
        auto* e = new QLineEdit(m_pWnd);
        e->setReadOnly(styles & esReadOnly);
        if (styles & esCentre)
            e->setAlignment(Qt::AlignCenter);
        if (styles & esPassword)
            e->setEchoMode(QLineEdit::Password);
        if (styles & esNumber)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        if (styles & esUpperCase) {
            // Typed and set text alike.
            QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
                const QString upper = text.toUpper();
                if (upper != text) {
                    // setText moves the cursor to the end, so its position is restored, clamped to
                    // the new length.
                    const int pos = e->cursorPosition();
                    e->setText(upper);
                    e->setCursorPosition(std::min(pos, int(upper.size())));
                }
            });
        }
        edit = e;
    }
    if (styles & esReadOnly) {
        // A read-only edit shows the window's colour, as the system's do.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        edit->setPalette(pal);
    }
    edit->setGeometry(MapDialogRect(du));
    AddControl(nID, edit);
    return edit;
}

QPushButton* CDialog::AddButton(int nID, const QString& text, const QRect& du, bool bDefault)
{
    if (!m_pWnd)
        return nullptr;
    auto* b = new QPushButton(text, m_pWnd);
    // Focus alone makes no push button the default; Enter is handled by keyPressEvent.
    b->setAutoDefault(false);
    b->setDefault(bDefault);
    b->setGeometry(MapDialogRect(du));
    AddControl(nID, b);
    return b;
}

QCheckBox* CDialog::AddCheckBox(int nID, const QString& text, const QRect& du)
{
    if (!m_pWnd)
        return nullptr;
    auto* b = new QCheckBox(text, m_pWnd);
    b->setGeometry(MapDialogRect(du));
    AddControl(nID, b);
    return b;
}

QRadioButton* CDialog::AddRadioButton(int nID, const QString& text, const QRect& du, bool bGroupStart)
{
    if (!m_pWnd)
        return nullptr;
    auto* b = new QRadioButton(text, m_pWnd);
    b->setGeometry(MapDialogRect(du));
    // A new exclusive group starts when the template says so or when none is open yet; the id is
    // recorded so that RadioGroup knows where groups begin.
    if (bGroupStart || !m_pCurrentGroup) {
        m_pCurrentGroup = new QButtonGroup(m_pWnd);
        m_groupStarts.push_back(nID);
    }
    m_pCurrentGroup->addButton(b);
    AddControl(nID, b);
    return b;
}

QComboBox* CDialog::AddComboBox(int nID, const QRect& du, bool bEditable)
{
    if (!m_pWnd)
        return nullptr;
    auto* c = new QComboBox(m_pWnd);
    c->setEditable(bEditable);
    c->setGeometry(MapDialogRect(du));
    AddControl(nID, c);
    return c;
}

QListWidget* CDialog::AddListBox(int nID, const QRect& du)
{
    if (!m_pWnd)
        return nullptr;
    auto* l = new QListWidget(m_pWnd);
    l->setGeometry(MapDialogRect(du));
    AddControl(nID, l);
    return l;
}

QScrollBar* CDialog::AddScrollBar(int nID, const QRect& du, Qt::Orientation orientation)
{
    if (!m_pWnd)
        return nullptr;
    auto* bar = new CScrollBarWidget(orientation, m_pWnd);
    bar->setGeometry(MapDialogRect(du));
    auto* w = static_cast<CDialogWindow*>(m_pWnd.data());
    QPointer<CDialogWindow> window(w);
    // The callback holds a QPointer to the window, so a notification after the window is gone does
    // nothing.
    bar->m_notify = [window, orientation, nID](int code, int pos) {
        if (window)
            window->Scroll(orientation, code, pos, nID);
    };
    AddControl(nID, bar);
    return bar;
}

// From nIDC onwards, collects radio buttons in creation order until the next group start or the
// first control that is not a radio button; an id that was never added gives an empty list.
std::vector<QRadioButton*> CDialog::RadioGroup(int nIDC) const
{
    std::vector<QRadioButton*> group;
    auto it = std::find(m_controlOrder.begin(), m_controlOrder.end(), nIDC);
    for (auto first = it; it != m_controlOrder.end(); ++it) {
        if (it != first && std::find(m_groupStarts.begin(), m_groupStarts.end(), *it) != m_groupStarts.end())
            break;
        auto* b = qobject_cast<QRadioButton*>(GetDlgItem(*it));
        if (!b)
            break;
        group.push_back(b);
    }
    return group;
}

// ---- Numbers -------------------------------------------------------------

QString FormatDialogDouble(double value)
{
    char buf[64];
    // 15 significant digits in general form: 0.1 gives "0.1", and very large or small values take
    // an exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

namespace {

// The trimmed text as ASCII with one leading '+' dropped; false when it holds
// anything else than ASCII.
bool NumberText(const QString& text, std::string& out)
{
    const QString t = text.trimmed();
    for (QChar c : t)
        if (c.unicode() > 0x7F)
            return false;
    out = t.toStdString();
    if (!out.empty() && out[0] == '+') {
        out.erase(0, 1);
        // from_chars takes no leading '+', hence it is dropped; a second sign after it, as in
        // "+-5", is refused rather than read as -5.
        if (!out.empty() && (out[0] == '+' || out[0] == '-'))
            return false;
    }
    return true;
}

} // namespace

bool ParseDialogDouble(const QString& text, double& value)
{
    std::string s;
    if (!NumberText(text, s) || s.empty())
        return false;   // an empty edit holds no number
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used. from_chars also reads "inf" and "nan", which isfinite refuses,
    // and a value out of range fails with an error code.
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseDialogInt(const QString& text, int& value)
{
    std::string s;
    if (!NumberText(text, s) || s.empty())
        return false;
    int v = 0;
    // Base 10 and the whole text: "12a", or a value beyond int's range, is refused and value is
    // left as it was.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

// ---- Data exchange -------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, QString& value)
{
    QWidget* w = pDX->PrepareEditCtrl(nIDC);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(w);
    else
        SetControlText(w, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    QWidget* w = pDX->PrepareEditCtrl(nIDC);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(w, QString::number(value));
        return;
    }
    // value is written only by a successful parse; a failure refuses and throws.
    if (!ParseDialogInt(ControlText(w), value))
        Refuse(pDX, QStringLiteral("Entrez un entier."));
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    QWidget* w = pDX->PrepareEditCtrl(nIDC);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(w, FormatDialogDouble(value));
        return;
    }
    if (!ParseDialogDouble(ControlText(w), value))
        Refuse(pDX, QStringLiteral("Entrez un nombre."));
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* b = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(nIDC));
    if (!b)
        return;
    auto* box = qobject_cast<QCheckBox*>(b);
    if (pDX->m_bSaveAndValidate) {
        // A check box reports 2 when partially checked; any other button reports 1 or 0.
        if (box)
            value = box->checkState() == Qt::PartiallyChecked ? 2 : (box->isChecked() ? 1 : 0);
        else
            value = b->isChecked() ? 1 : 0;
    } else if (box && value == 2) {
        // A plain check box has no partial state, so it is made tri-state first; any value other
        // than 1 or 2 clears the check.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        b->setChecked(value == 1);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    pDX->PrepareCtrl(nIDC);
    const std::vector<QRadioButton*> group = pDX->m_pDlgWnd->RadioGroup(nIDC);
    if (group.empty())
        return;
    if (pDX->m_bSaveAndValidate) {
        // -1 when no button of the group is checked, otherwise the index counted from nIDC.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = int(i);
        return;
    }
    QButtonGroup* exclusive = group.front()->group();
    if (exclusive)
        exclusive->setExclusive(false);   // so that none may be checked
    for (size_t i = 0; i < group.size(); ++i)
        group[i]->setChecked(int(i) == value);
    // Exclusivity returns once at most one button is checked.
    if (exclusive)
        exclusive->setExclusive(true);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value)
{
    auto* c = qobject_cast<QComboBox*>(pDX->PrepareCtrl(nIDC));
    if (!c)
        return;
    // An index outside the list becomes -1, no selection; saving gives -1 when nothing is
    // selected.
    if (pDX->m_bSaveAndValidate)
        value = c->currentIndex();
    else
        c->setCurrentIndex(value >= 0 && value < c->count() ? value : -1);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, QString& value)
{
    auto* c = qobject_cast<QComboBox*>(pDX->PrepareEditCtrl(nIDC));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = c->currentText();
        return;
    }
    // The first item that begins with the text is selected.
    const int found = FindPrefix(c->count(), [c](int i) { return c->itemText(i); }, value);
    if (found >= 0)
        c->setCurrentIndex(found);
    // An editable box then shows the given text itself, whether or not an item matched.
    if (c->isEditable())
        c->setEditText(value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& value)
{
    auto* l = qobject_cast<QListWidget*>(pDX->PrepareCtrl(nIDC));
    if (!l)
        return;
    if (pDX->m_bSaveAndValidate)
        value = l->currentRow();
    else
        l->setCurrentRow(value >= 0 && value < l->count() ? value : -1);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, QString& value)
{
    auto* l = qobject_cast<QListWidget*>(pDX->PrepareCtrl(nIDC));
    if (!l)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = l->currentItem() ? l->currentItem()->text() : QString();
        return;
    }
    // No match gives -1, which clears the current row.
    l->setCurrentRow(FindPrefix(l->count(), [l](int i) { return l->item(i)->text(); }, value));
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // A typing limit; a read-only edit takes none, since nobody types in
        // it and the limit would cut the text shown (OK must refuse it whole).
        auto* e = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->LastControl()));
        if (e && !e->isReadOnly())
            e->setMaxLength(nChars);
        return;
    }
    // Counted in UTF-16 code units, QString's size.
    if (value.size() > nChars)
        Refuse(pDX, QStringLiteral("Entrez au plus %1 caractères.").arg(nChars));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        Refuse(pDX, QStringLiteral("Entrez un entier compris entre %1 et %2.").arg(minVal).arg(maxVal));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    // A negated range test, so that NaN is refused too.
    if (pDX->m_bSaveAndValidate && !(value >= minVal && value <= maxVal))
        Refuse(pDX, QStringLiteral("Entrez un nombre compris entre %1 et %2.")
                        .arg(FormatDialogDouble(minVal), FormatDialogDouble(maxVal)));
}

// ---- CButton -------------------------------------------------------------

void CButton::EnableWindow(bool bEnable)
{
    if (m_pButton)
        m_pButton->setEnabled(bEnable);
}

// An unbound or deleted button reads as disabled.
bool CButton::IsWindowEnabled() const { return m_pButton && m_pButton->isEnabled(); }

void CButton::SetWindowText(const QString& text)
{
    if (m_pButton)
        m_pButton->setText(text);
}

QString CButton::GetWindowText() const { return m_pButton ? m_pButton->text() : QString(); }

int CButton::GetCheck() const
{
    if (!m_pButton)
        return 0;
    // Only a check box can be partially checked.
    if (auto* box = qobject_cast<QCheckBox*>(m_pButton.data()); box && box->checkState() == Qt::PartiallyChecked)
        return 2;
    return m_pButton->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int nCheck)
{
    if (!m_pButton)
        return;
    if (auto* box = qobject_cast<QCheckBox*>(m_pButton.data()); box && nCheck == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    m_pButton->setChecked(nCheck == 1);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CButton& control)
{
    // An unknown id, or a control that is not a button, leaves the member unbound.
    control.m_pButton = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(nIDC));
}
