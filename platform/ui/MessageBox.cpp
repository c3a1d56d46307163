#include "platform/ui/MessageBox.h"

#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

QString& Title()
{
    static QString title;
    return title;
}

QMessageBox::Icon IconOf(unsigned int type)
{
    switch (type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The width a title bar needs to show that title whole. The window
// manager's font and buttons are unknown to the program: the title is
// measured in the application's title-bar font made bold, as window
// managers commonly draw titles, and beside it are kept five squares as high
// as the style's title bar: the window's icon, minimise, maximise and close,
// which window managers commonly give dialogs too, and one for the gaps and
// the margins either side of the title.
int TitleBarWidth(const QString& title, const QStyle* style)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    QStyleOptionTitleBar option;
    option.fontMetrics = QFontMetrics(font);
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint;
    const int square = style->pixelMetric(QStyle::PM_TitleBarHeight, &option);
    return option.fontMetrics.horizontalAdvance(title) + 5 * square;
}

// Qt sizes the box to its texts whenever it shows or lays out, allowing its
// title little more than the title's own width: a short message leaves the
// window manager room for "..." only. The row of buttons, which spans the
// box, is given the width the title bar needs, so that every sizing keeps
// the title whole; the box is centred at that width as Qt centres it.
void KeepTitleWhole(QMessageBox& box)
{
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons || !box.layout())
        return;
    const QMargins layout = box.layout()->contentsMargins();
    const QMargins frame = box.contentsMargins();
    const int around = layout.left() + layout.right() + frame.left() + frame.right();
    int needed = TitleBarWidth(box.windowTitle(), box.style());
    if (const QScreen* screen = box.screen())
        needed = std::min(needed, screen->availableGeometry().width());
    buttons->setMinimumWidth(needed - around);
}

struct ButtonSpec {
    int id;
    const char* text;
    QMessageBox::ButtonRole role;
};

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetMessageBoxTitle(const QString& title) { Title() = title; }

QString MessageBoxTitle() { return Title().isEmpty() ? QCoreApplication::applicationName() : Title(); }

MessageBoxHook CurrentMessageBoxHook() { return Hook(); }

int AfxMessageBox(const QString& text, unsigned int type)
{
    if (Hook())
        return Hook()(text, type);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;

    // The button sets of the types the programs use; the first one is the default.
    std::vector<ButtonSpec> buttons;
    int escapeId = IDOK;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK", QMessageBox::AcceptRole}, {IDCANCEL, "Annuler", QMessageBox::RejectRole}};
        escapeId = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "Oui", QMessageBox::YesRole},
                   {IDNO, "Non", QMessageBox::NoRole},
                   {IDCANCEL, "Annuler", QMessageBox::RejectRole}};
        escapeId = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{IDYES, "Oui", QMessageBox::YesRole}, {IDNO, "Non", QMessageBox::NoRole}};
        escapeId = IDNO;
        break;
    default:
        buttons = {{IDOK, "OK", QMessageBox::AcceptRole}};
        break;
    }

    QWidget* parent = DialogOwner();
    QMessageBox box(IconOf(type), MessageBoxTitle(), text, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton*, int>> ids;
    for (const ButtonSpec& b : buttons) {
        QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
        ids.emplace_back(button, b.id);
        if (b.id == escapeId)
            box.setEscapeButton(button);
    }
    box.setDefaultButton(static_cast<QPushButton*>(ids.front().first));
    KeepTitleWhole(box);
    box.exec();

    for (const auto& [button, id] : ids)
        if (box.clickedButton() == button)
            return id;
    return escapeId;
}
