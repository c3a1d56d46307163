#pragma once
// The twelve reference lists of the REFERENCES panel: which kind each shows,
// its list box, its "Ajouter" button and where they stand (dialog units).

#include <QRect>
#include <QString>

#include <array>

struct ReferenceListLayout {
    int kind;            // ObjectKind of the list (5 also shows kinds 10 and 11)
    int listId;
    int addId;
    const char* label;   // UTF-8
    QRect labelDu;       // framed label above the list
    QRect listDu;
    QRect addDu;
};

// In the order of the panel's list members.
const std::array<ReferenceListLayout, 12>& ReferenceLists();
// The layout of a kind's list, nullptr for a kind without a list.
const ReferenceListLayout* ReferenceListOfKind(int kind);

enum : int {
    IDC_REF_NAME = 1012,
    IDC_REF_TEXT = 1011,
    IDC_REF_DELETE = 1021,
    IDC_REF_MODIFY = 1030,
    IDC_REF_HORIZONTAL = 1026,
    IDC_REF_VERTICAL = 1027,
};
