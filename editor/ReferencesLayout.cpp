/*
 * Lays out the panel's twelve lists, each a framed label with its "Ajouter" button on the same row
 * and the list box below. The table is built once and returned by reference. ReferenceListOfKind
 * searches it by kind and folds the two parallel kinds into the parallels list.
 */
#include "editor/ReferencesLayout.h"

namespace {

constexpr int kAddWidth = 30;
constexpr int kRowHeight = 12;

// A label at (x, y) whose "Ajouter" button stands at addX on the same row.
ReferenceListLayout Entry(int kind, int listId, int addId, const char* label, int x, int y, int addX, QRect list)
{
    // The label runs from x to 3 units before the button. For "Points", that is 258 - 231 - 3 = 24
    // units wide.
    return {kind, listId, addId, label, QRect(x, y, addX - x - 3, kRowHeight), list, QRect(addX, y, kAddWidth, kRowHeight)};
}

} // namespace

const std::array<ReferenceListLayout, 12>& ReferenceLists()
{
    // The order of this table fixes which m_btnAdd index each button takes, so entries must not be
    // reordered without checking that binding.
    static const std::array<ReferenceListLayout, 12> lists = {
        Entry(14, 1032, 1031, "Calques", 228, 198, 258, QRect(228, 213, 61, 42)),
        Entry(12, 1022, 1024, "Ellipses", 228, 258, 258, QRect(228, 273, 61, 35)),
        Entry(13, 1029, 1028, "Polygones", 156, 258, 195, QRect(156, 273, 70, 35)),
        Entry(9, 1023, 1025, "Flèches", 156, 198, 195, QRect(156, 213, 70, 42)),
        Entry(1, 1003, 1020, "Points", 231, 9, 258, QRect(228, 24, 61, 171)),
        Entry(4, 1009, 1015, "Perpend.", 78, 9, 117, QRect(78, 24, 70, 90)),
        Entry(6, 1005, 1018, "Milieux", 156, 78, 195, QRect(156, 93, 70, 42)),
        Entry(5, 1008, 1016, "Parallèles", 78, 117, 117, QRect(78, 132, 70, 75)),
        Entry(7, 1006, 1019, "Intersec.", 156, 138, 195, QRect(156, 153, 70, 42)),
        Entry(8, 1004, 1017, "Cercles", 156, 9, 195, QRect(156, 24, 70, 51)),
        Entry(3, 1007, 1014, "Axes 4 Pts", 6, 117, 45, QRect(6, 132, 70, 45)),
        Entry(2, 1010, 1013, "Axes 2 Pts", 6, 9, 45, QRect(6, 24, 70, 90)),
    };
    return lists;
}

const ReferenceListLayout* ReferenceListOfKind(int kind)
{
    // Kinds 10 and 11 have no list of their own and share the parallels list, kind 5.
    if (kind == 10 || kind == 11)
        kind = 5;
    // The first entry of the kind is returned; a kind absent from the table gives nullptr.
    for (const ReferenceListLayout& l : ReferenceLists())
        if (l.kind == kind)
            return &l;
    return nullptr;
}
