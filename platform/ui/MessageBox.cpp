#include "platform/ui/MessageBox.h"

#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    box.exec();

    for (const auto& [button, id] : ids)
        if (box.clickedButton() == button)
            return id;
    return escapeId;
}
