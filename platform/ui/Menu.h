#pragma once
// Menus and accelerators described by tables. An item's text carries its
// mnemonic after "&" ("&&" for the character itself) and, after a tab, the
// accelerator text shown at its right; the keys themselves come from the
// accelerator table.

#include <QKeySequence>
#include <QString>

#include <vector>

struct MenuItem {
    MenuItem() = default;
    MenuItem(QString itemText, int itemId) : text(std::move(itemText)), id(itemId) {}
    MenuItem(QString popupText, std::vector<MenuItem> popupItems)
        : text(std::move(popupText)), items(std::move(popupItems)) {}

    QString text;
    int id = 0;                    // 0 with no items: a separator
    std::vector<MenuItem> items;   // not empty: a popup

    static MenuItem Separator() { return {}; }
    static MenuItem Popup(QString text, std::vector<MenuItem> items) { return {std::move(text), std::move(items)}; }
};
using MenuTable = std::vector<MenuItem>;

struct Accelerator {
    QKeySequence keys;
    int id = 0;
};
using AcceleratorTable = std::vector<Accelerator>;

// The label of an item's text (before the tab) and its accelerator text
// (after it, without the blanks around it).
QString MenuItemLabel(const QString& text);
QString MenuItemAccelerator(const QString& text);
// The mnemonic character of a label (the one after a single "&"), or a null character.
QChar MenuMnemonic(const QString& label);
