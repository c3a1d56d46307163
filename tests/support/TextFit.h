#pragma once
// Tests: the static texts, button captions, drop-down entries and edit texts
// of a window that do not fit their control at the window's font, measured with that font's
// metrics, with the room a text keeps clear of its frame: a unit of the
// dialog's horizontal measure on each side of a static's or a check box's
// text, two inside the frame of an edit or a button.

#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace textfit {

// Pixels of that many horizontal dialog units at the font of that control.
inline int Units(const QWidget* control, int units)
{
    const int base = CDialog::BaseUnits(control->window()->font()).width();
    return (units * base + 2) / 4;
}

inline QString Describe(const QString& text, int needW, int needH, const QRect& has)
{
    return QStringLiteral("\"%1\" needs %2x%3, has %4x%5").arg(text).arg(needW).arg(needH).arg(has.width()).arg(has.height());
}

// A label's text on one line, or wrapped within its width: trailing blanks
// take no room on the screen.
inline QString LabelMisfit(const QLabel* label)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !label->isVisibleTo(label->window()))
        return {};
    const QFontMetrics fm(label->font());
    const int clear = Units(label, 1);
    const QRect room = label->contentsRect().adjusted(label->margin() + clear, label->margin(),
                                                      -label->margin() - clear, -label->margin());
    if (label->wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        if (needed.width() > room.width() || needed.height() > room.height())
            return Describe(text, needed.width(), needed.height(), room);
        return {};
    }
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line.trimmed()));
    const int height = fm.height() * int(text.count(QLatin1Char('\n')) + 1);
    if (width > room.width() || height > room.height())
        return Describe(text, width, height, room);
    return {};
}

// A button's caption within the button's frame; a check box's or radio
// button's beside its indicator.
inline QString ButtonMisfit(const QAbstractButton* button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty() || !button->isVisibleTo(button->window()))
        return {};
    const QFontMetrics fm(button->font());
    const int width = fm.horizontalAdvance(text.trimmed());
    QRect room;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    if (qobject_cast<const QCheckBox*>(button))
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    else if (qobject_cast<const QRadioButton*>(button))
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    else
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int clear = qobject_cast<const QPushButton*>(button) ? Units(button, 2) : Units(button, 1);
    room.adjust(clear, 0, -clear, 0);
    if (width > room.width() || fm.height() > room.height())
        return Describe(text, width, fm.height(), room);
    return {};
}

// A one-line edit's text inside its frame.
inline QString EditMisfit(const QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return {};
    const QFontMetrics fm(edit->font());
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QRect room = edit->rect().adjusted(frame + Units(edit, 2), 0, -frame - Units(edit, 2), 0);
    if (fm.horizontalAdvance(text) > room.width())
        return Describe(text, fm.horizontalAdvance(text), fm.height(), room);
    return {};
}

// Each entry of a closed drop-down list, when chosen, whole beside its
// arrow: the box at least as large as its style makes a box for that text.
// The edit field alone is not the measure, since the style draws the label
// inset within it.
inline QString ComboMisfit(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                       combo);
    const QFontMetrics fm(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i).trimmed();
        option.currentText = text;
        const int needed = combo->style()
                               ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                  QSize(fm.horizontalAdvance(text), fm.height()), combo)
                               .width();
        if (needed > combo->width() || fm.height() > field.height())
            return Describe(text, needed, fm.height(), QRect(0, 0, combo->width(), field.height()));
    }
    return {};
}

// A multi-line edit's text, wrapped at its width, shown whole without
// scrolling.
inline QString PlainTextMisfit(const QPlainTextEdit* edit)
{
    const QString text = edit->toPlainText();
    if (text.isEmpty())
        return {};
    const QFontMetrics fm(edit->font());
    const int margin = int(std::ceil(edit->document()->documentMargin()));
    const QRect room = edit->viewport()->rect().adjusted(margin, margin, -margin, -margin);
    const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
    if (needed.width() > room.width() || needed.height() > room.height())
        return Describe(text, needed.width(), needed.height(), room);
    return {};
}

inline QString GroupMisfit(const QGroupBox* box)
{
    const QString text = box->title();
    if (text.trimmed().isEmpty())
        return {};
    const QFontMetrics fm(box->font());
    const int width = fm.horizontalAdvance(text);
    if (width > box->width() - 8)
        return Describe(text, width, fm.height(), box->rect().adjusted(4, 0, -4, 0));
    return {};
}

// Every text of the window that its control cuts.
inline QStringList Misfits(const QWidget* window)
{
    QStringList misfits;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (QString m = LabelMisfit(label); !m.isEmpty())
            misfits << m;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (QString m = ButtonMisfit(button); !m.isEmpty())
            misfits << m;
    for (const QGroupBox* box : window->findChildren<QGroupBox*>())
        if (QString m = GroupMisfit(box); !m.isEmpty())
            misfits << m;
    for (const QComboBox* combo : window->findChildren<QComboBox*>())
        if (QString m = ComboMisfit(combo); !m.isEmpty())
            misfits << m;
    return misfits;
}

} // namespace textfit
