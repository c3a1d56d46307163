/*
 * Keeps the editing rules over one CScenario. It tracks each list's count and selected element
 * (m_kinds), the reference fields the user types, one pending element being built, the pick's
 * slots and the current measure. Adding works in steps: AddElement checks the limit, the name and
 * the id, builds the element (asking for a mode or a length through m_pPrompts) and starts a pick.
 * PickReference then fills the element's slots one at a time from the current selection, under
 * kAllowed. CommitPending moves it into its list, or CancelPending drops it. The scale goes
 * through the same pick with m_bScalePending set, and deletion goes through FindReferenceUse
 * first.
 */
#include "editor/core/KalpenEditing.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace {

// ---- The allowed-reference table ----

constexpr uint16_t Bit(int kind) { return static_cast<uint16_t>(1u << kind); }

// The point family and the axis family of the pick dialog's prompts.
constexpr uint16_t P = Bit(okPoint) | Bit(okMiddle) | Bit(okIntersec) | Bit(okCurve) | Bit(okArrow) |
                       Bit(okEllipse) | Bit(okPolygon) | Bit(okLayerPoint);
constexpr uint16_t A = Bit(okAxis2) | Bit(okAxis4) | Bit(okPerpend) | Bit(okParallel) | Bit(okHorizontal) |
                       Bit(okVertical);
// E lets an ellipse act as the line of a perpendicular or a parallel, in the second slot of those
// rows.
constexpr uint16_t E = Bit(okEllipse);
constexpr uint16_t Pt = Bit(okPoint); // a plain point only

// [row][slot]: the kinds a slot accepts, one bit per ObjectKind. Rows 0 and 1
// and slot 0 are unused; slot 6 accepts nothing anywhere.
constexpr uint16_t kAllowed[17][7] = {
    {}, {},
    /* 2 axis through two points  */ {0, P, P, 0, 0, 0, 0},
    /* 3 axis through four points */ {0, P, P, P, P, 0, 0},
    /* 4 perpendicular            */ {0, P, A | E, 0, 0, 0, 0},
    /* 5 parallel                 */ {0, P, A | E, 0, 0, 0, 0},
    /* 6 middle                   */ {0, P, P, 0, 0, 0, 0},
    /* 7 intersection             */ {0, A, A, 0, 0, 0, 0},
    /* 8 circle, three points     */ {0, P, P, P, 0, 0, 0},
    /* 9 arrow                    */ {0, A, 0, 0, 0, 0, 0},
    /* 10 horizontal              */ {0, P, 0, 0, 0, 0, 0},
    /* 11 vertical                */ {0, P, 0, 0, 0, 0, 0},
    /* 12 ellipse, five points    */ {0, P, P, P, P, P, 0},
    /* 13 polygon                 */ {0, Pt, 0, 0, 0, 0, 0},
    /* 14 layer group             */ {0, Pt, 0, 0, 0, 0, 0},
    /* 15 circle by centre        */ {0, P, P, 0, 0, 0, 0},
    /* 16 ellipse by fitting      */ {0, Pt, 0, 0, 0, 0, 0},
};

// The slot that completes an element of each row.
constexpr int kSlotCount[17] = {0, 0, 2, 4, 2, 2, 2, 2, 3, 1, 1, 1, 5, 1, 1, 2, 1};

// Horizontals and verticals are mapped to okParallel by ListKindOf before this test is made, so
// they share the parallels' list and row.
bool IsSelectableKind(int kind)
{
    return (kind >= okPoint && kind <= okArrow) || kind == okEllipse || kind == okPolygon || kind == okLayerPoint;
}

// The element type of a scenario list.
template <class List>
using ElementOf = typename std::remove_cvref_t<List>::value_type::element_type;

// Calls f(ref) for every reference an element holds to another element by
// (kind, id); the ids alone (start, anchor) are not references of this kind.
void ForEachRef(const CMyPoint&, auto&&) {}
// The comma operator calls f on both references, in order.
void ForEachRef(const CAxis_2& e, auto&& f) { f(e.m_ref1), f(e.m_ref2); }
void ForEachRef(const CAxis_4& e, auto&& f) { for (const auto& r : e.m_refs) f(r); }
void ForEachRef(const CPerpend& e, auto&& f) { f(e.m_point), f(e.m_line); }
void ForEachRef(const CParallel& e, auto&& f) { f(e.m_point), f(e.m_line); }
void ForEachRef(const CIntersec& e, auto&& f) { f(e.m_ref1), f(e.m_ref2); }
void ForEachRef(const CMiddle& e, auto&& f) { f(e.m_ref1), f(e.m_ref2); }
void ForEachRef(const CMyCurve& e, auto&& f)
{
    for (const auto& r : e.m_refs)
        f(r);
    f(e.m_centre);
}
// An arrow keeps its line as a separate kind and id, so a CElementRef is built from them for the
// callback.
void ForEachRef(const CArrow& e, auto&& f) { f(CElementRef{e.m_nLineKind, e.m_nLineId}); }
void ForEachRef(const CEllipse& e, auto&& f) { for (const auto& r : e.m_refs) f(r); }
void ForEachRef(const CPolygon&, auto&&) {}
void ForEachRef(const CLayerList&, auto&&) {}

// The point id an element holds on its own: a start point or an anchor.
int32_t PointIdOf(const CEllipse& e) { return e.m_nStartId; }
int32_t PointIdOf(const CPolygon& e) { return e.m_nStartId; }
int32_t PointIdOf(const CLayerList& e) { return e.m_nAnchorId; }
// The fallback for every element type without its own overload. 0 stands for no point id, and
// designatesPoint never matches 0.
int32_t PointIdOf(const CElement&) { return 0; }

// Where a reference picked for slot nSlot (1-based) of a pending element
// goes; nRow (PickRow) tells a circle by its centre and a fitted ellipse from
// the others. A start point and an anchor take the id alone.
using Ref = CElementRef;
void StorePick(CMyPoint&, int, int, const Ref&) {} // never pending
void StorePick(CAxis_2& e, int, int nSlot, const Ref& r) { (nSlot == 1 ? e.m_ref1 : e.m_ref2) = r; }
// nSlot is 1-based, so slots 1 to 4 map to m_refs[0] to m_refs[3]. PickReference calls this only
// with slots up to SlotCountOf(row), which is 4 for this row.
void StorePick(CAxis_4& e, int, int nSlot, const Ref& r) { e.m_refs[static_cast<size_t>(nSlot) - 1] = r; }
void StorePick(CPerpend& e, int, int nSlot, const Ref& r) { (nSlot == 1 ? e.m_point : e.m_line) = r; }
// A horizontal or vertical has slot 1 only: its point.
void StorePick(CParallel& e, int, int nSlot, const Ref& r) { (nSlot == 1 ? e.m_point : e.m_line) = r; }
void StorePick(CMiddle& e, int, int nSlot, const Ref& r) { (nSlot == 1 ? e.m_ref1 : e.m_ref2) = r; }
void StorePick(CIntersec& e, int, int nSlot, const Ref& r) { (nSlot == 1 ? e.m_ref1 : e.m_ref2) = r; }
void StorePick(CMyCurve& e, int nRow, int nSlot, const Ref& r)
{
    // For a circle by its centre, slot 1 is the centre and slot 2 the edge point. Otherwise slots
    // 1 to 3 fill m_refs in order.
    if (nRow == CKalpenEditing::kRowCircleByCentre)
        (nSlot == 1 ? e.m_centre : e.m_refs[0]) = r;
    else
        e.m_refs[static_cast<size_t>(nSlot) - 1] = r;
}
void StorePick(CArrow& e, int, int, const Ref& r)
{
    e.m_nLineKind = r.m_nKind;
    e.m_nLineId = r.m_nId;
}
void StorePick(CEllipse& e, int nRow, int nSlot, const Ref& r)
{
    // A fitted ellipse keeps only the start point's id, and the kind is dropped.
    if (nRow == CKalpenEditing::kRowFittedEllipse)
        e.m_nStartId = r.m_nId;
    else
        e.m_refs[static_cast<size_t>(nSlot) - 1] = r;
}
// Polygons and layer groups keep only the picked id. The kind is dropped, and only a plain point
// is allowed there (Pt in kAllowed).
void StorePick(CPolygon& e, int, int, const Ref& r) { e.m_nStartId = r.m_nId; }
void StorePick(CLayerList& e, int, int, const Ref& r) { e.m_nAnchorId = r.m_nId; }

std::string Utf8(const std::string& cp1252) { return Utf8FromCp1252(cp1252); }

// Removes the same blanks as isspace from both ends. For example, "  AB \t" gives first 2 and last
// 3, hence "AB". A string of blanks only returns an empty string.
std::string Trimmed(std::string_view s)
{
    constexpr const char* kBlanks = " \t\n\v\f\r";
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = s.find_last_not_of(kBlanks);
    return std::string(s.substr(first, last - first + 1));
}

} // namespace

// ---- CPickSlots ----

const std::string& CPickSlots::Ref(int nSlot) const
{
    // Slots outside 1 to 6 get a static empty string, so the returned reference stays valid for
    // every slot number.
    static const std::string kNone;
    switch (nSlot) {
    case 1: return m_strRef1;
    case 2: return m_strRef2;
    case 3: return m_strRef3;
    case 4: return m_strRef4;
    case 5: return m_strRef5;
    case 6: return m_strRef6;
    default: return kNone;
    }
}

// Assigning a default-built object resets every field at once, including the next slot and the
// completion flag.
void CPickSlots::Reset() { *this = CPickSlots{}; }

// ---- Tables ----

CKalpenEditing::CKalpenEditing() = default;
CKalpenEditing::~CKalpenEditing() = default;

// Indexes m_kinds by list kind, so horizontals and verticals get the parallels' row. Any kind with
// no list gives nullptr.
CKindState* CKalpenEditing::RowOf(int nKind)
{
    const int listKind = ListKindOf(nKind);
    return listKind != 0 ? &m_kinds[static_cast<size_t>(listKind)] : nullptr;
}

const CKindState* CKalpenEditing::RowOf(int nKind) const
{
    const int listKind = ListKindOf(nKind);
    return listKind != 0 ? &m_kinds[static_cast<size_t>(listKind)] : nullptr;
}

// Templated on Self so that one body serves const and non-const callers. Each list is handed over
// together with its own state row.
template <class Self, class F>
bool CKalpenEditing::VisitRow(Self& self, int nListKind, F&& f)
{
    return VisitElementList(self.m_scenario, nListKind,
                            [&](auto& list) { f(list, self.m_kinds[static_cast<size_t>(nListKind)]); });
}

// Kinds without a row count as 0.
int32_t CKalpenEditing::CountOf(int nKind) const
{
    const CKindState* row = RowOf(nKind);
    return row ? row->m_nCount : 0;
}

int CKalpenEditing::ListKindOf(int nKind)
{
    if (nKind == okHorizontal || nKind == okVertical)
        return okParallel;
    return IsSelectableKind(nKind) ? nKind : 0;
}

// A kind with no list has limit 0. Points have their own cap, and every other list shares
// kMaxElementsPerKind, counted per list.
int CKalpenEditing::LimitOf(int nKind)
{
    if (ListKindOf(nKind) == 0)
        return 0;
    return nKind == okPoint ? kMaxPoints : kMaxElementsPerKind;
}

const char* CKalpenEditing::LimitMessage(int nKind)
{
    if (nKind == okPoint)
        return KalpenTexts::kMaxPoints;
    if (nKind == okHorizontal || nKind == okVertical)
        return KalpenTexts::kMaxParallels;
    return KalpenTexts::kMaxElements;
}

// Picks the kAllowed row for the pending element. A circle in cmCentre mode uses
// kRowCircleByCentre, and a three-point circle uses okCurve's own row. Kinds outside okAxis2 to
// okLayerPoint give row 0, which allows nothing.
int CKalpenEditing::PickRow(int nPendingKind, int nMode)
{
    if (nPendingKind == okCurve && nMode == cmCentre)
        return kRowCircleByCentre;
    if (nPendingKind == okEllipse && nMode == emFitted)
        return kRowFittedEllipse;
    return nPendingKind >= okAxis2 && nPendingKind <= okLayerPoint ? nPendingKind : 0;
}

bool CKalpenEditing::IsReferenceAllowed(int nRow, int nSlot, int nKind)
{
    // Bounds-checks every index before reading kAllowed and before shifting in Bit. For example,
    // row perpendicular, slot 2, kind okEllipse reads A|E, which holds the ellipse bit, so the
    // pick is allowed. Slot 3 of that row reads 0, so it is refused.
    if (nRow < 2 || nRow > 16 || nSlot < 1 || nSlot > 6 || nKind < 1 || nKind > 14)
        return false;
    return (kAllowed[nRow][nSlot] & Bit(nKind)) != 0;
}

// Lists the kinds 1 to 14 that a slot accepts, in increasing order. The result is empty for a slot
// that accepts nothing.
std::vector<int> CKalpenEditing::AllowedKinds(int nRow, int nSlot)
{
    std::vector<int> kinds;
    for (int kind = 1; kind <= 14; ++kind)
        if (IsReferenceAllowed(nRow, nSlot, kind))
            kinds.push_back(kind);
    return kinds;
}

// Out-of-range rows give 0 slots.
int CKalpenEditing::SlotCountOf(int nRow) { return nRow >= 0 && nRow <= 16 ? kSlotCount[nRow] : 0; }

// Returns nullptr for a kind that has no pick. For circles and ellipses the text depends on the
// mode chosen.
const char* CKalpenEditing::PickPrompt(int nPendingKind, int nMode)
{
    switch (nPendingKind) {
    case okAxis2:
    case okMiddle: return "Sélectionnez deux éléments de la \"famille\" des points";
    case okAxis4: return "Sélectionnez quatre éléments de la \"famille\" des points";
    case okPerpend:
    case okParallel: return "Sélectionnez un élément de la \"famille\" des points puis un axe (ou ellipse)";
    case okIntersec: return "Sélectionnez deux éléments de la \"famille\" des axes";
    case okCurve:
        return nMode == cmCentre ? "Un élément de la \"famille\" des points pour le centre et un pour le bord"
                                 : "Sélectionnez trois éléments de la \"famille\" des points";
    case okArrow: return "Selectionnez un élément de la \"famille\" des axes";
    case okHorizontal:
    case okVertical: return "Selectionner un élément de la \"famille\" des points.";
    case okEllipse:
        return nMode == emFitted ? "Selectionner un point qui servira de point de départ."
                                 : "Selectionner cinq éléments de la \"famille\" des points.";
    case okPolygon: return "Selectionner un point qui servira de point de départ.";
    case okLayerPoint: return "Sélectionnez un point qui servira de point de placement.";
    default: return nullptr;
    }
}

const char* CKalpenEditing::ScalePickPrompt(int nScaleMode)
{
    return nScaleMode == smCircle ? "Selectionner trois points pour l'echelle."
                                  : "Selectionner deux points pour l'echelle.";
}

// ---- Typing ----

std::optional<std::string> CKalpenEditing::NormaliseReferenceName(std::string_view utf8)
{
    // The order matters: the text is converted, cut to kMaxNameLength bytes, trimmed, then
    // upper-cased. Because the cut comes before the trim, leading blanks count toward the limit.
    // Text with no code page 1252 form gives nullopt.
    std::optional<std::string> bytes = Cp1252FromUtf8(utf8);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > static_cast<size_t>(kMaxNameLength))
        bytes->resize(kMaxNameLength);
    return UpperCp1252(Trimmed(*bytes));
}

// Descriptions are only converted and cut to kMaxTextLength bytes. They are not trimmed or
// upper-cased. Text with no code page 1252 form gives nullopt.
std::optional<std::string> CKalpenEditing::TypedDescription(std::string_view utf8)
{
    std::optional<std::string> bytes = Cp1252FromUtf8(utf8);
    if (bytes && bytes->size() > static_cast<size_t>(kMaxTextLength))
        bytes->resize(kMaxTextLength);
    return bytes;
}

bool CKalpenEditing::SetTypedReferenceFields(std::string_view utf8Name, std::string_view utf8Text)
{
    std::optional<std::string> name = NormaliseReferenceName(utf8Name);
    std::optional<std::string> text = TypedDescription(utf8Text);
    // The fields are set as a pair: if either text cannot be converted, neither field changes.
    if (!name || !text)
        return false;
    m_strRefName = std::move(*name);
    m_strRefText = std::move(*text);
    return true;
}

// ---- Names ----

bool CKalpenEditing::IsReferenceNameTaken(const std::string& strName) const
{
    // An empty name and a single blank (the "no name" value that ClearReferenceState sets) count
    // as taken, so no element can be added under them.
    if (strName.empty() || strName == " ")
        return true;
    bool taken = false;
    for (int kind : {okPoint, okAxis2, okAxis4, okPerpend, okParallel, okIntersec, okMiddle, okCurve, okArrow,
                     okEllipse, okPolygon, okLayerPoint}) {
        // Once a match is found, the || skips the search in the remaining lists.
        VisitElementList(m_scenario, kind, [&](const auto& list) {
            taken = taken || std::any_of(list.begin(), list.end(),
                                         [&](const auto& e) { return e->m_strName == strName; });
        });
    }
    // The pending element's name is kept for it until it is committed or cancelled.
    const CElement* pending = PendingElement();
    return taken || (pending && pending->m_strName == strName);
}

bool CKalpenEditing::IsMeasureNameTaken(const std::string& strName) const
{
    // The same reserved values apply to measures. The search covers measure names only, not
    // reference names.
    if (strName.empty() || strName == " ")
        return true;
    const auto& measures = m_scenario.m_measures;
    return std::any_of(measures.begin(), measures.end(), [&](const auto& m) { return m->m_strName == strName; });
}

// ---- Life cycle ----

void CKalpenEditing::DestroyPending() { m_pPending.reset(); }

CElement* CKalpenEditing::PendingElement() const { return m_pPending.get(); }

// Called after the scenario's elements are deleted, so that no row or measure pointer is left
// pointing into freed elements.
void CKalpenEditing::ForgetPointers()
{
    for (CKindState& row : m_kinds)
        row.m_pSelected = nullptr;
    m_pMeasure = nullptr;
    m_pTokens = nullptr;
}

// Also ends a pending scale pick. OnPickClosed is called even when nothing was pending.
void CKalpenEditing::AbandonPending()
{
    DestroyPending();
    m_nPendingKind = 0;
    m_bScalePending = false;
    m_pick.Reset();
    OnPickClosed();
}

void CKalpenEditing::ClearReferenceState()
{
    // These are the reserved placeholders: " " is a name IsReferenceNameTaken refuses, so a new
    // element needs a name typed first.
    m_strRefName = " ";
    m_strRefText = ".";
    AbandonPending();
    m_nSelKind = 0;
    m_nSelId = 0;
}

// Pending state is dropped before the scenario is emptied, and pointers are forgotten right after.
// The selection, counts and measure state are then reset to their empty values.
void CKalpenEditing::BeginOpen()
{
    AbandonPending();
    m_scenario.DeleteAll();
    ForgetPointers();
    for (CKindState& row : m_kinds)
        row.m_nCount = 0;
    m_nSelKind = 0;
    m_strSelName.clear();
    m_nSelId = 0;
    m_nMeasureCount = 0;
    m_nCurMeasure = 0;
    m_strProcess.clear();
    m_strRefName = " ";
    m_strRefText = ".";
}

void CKalpenEditing::NewScenario()
{
    BeginOpen();
    m_scenario.m_strName = "Aucun";
    m_scenario.m_strText = " ";
}

// A failed open leaves a new, empty scenario with the given tag and a default scale.
void CKalpenEditing::OpenFailed()
{
    NewScenario();
    m_scenario.m_strTag = CScenario::kTagV60;
    m_scenario.m_scale = CScale{};
}

// Rebuilds the derived state after a load or a rebuild: each row's count from its list, the
// measure count, a selection on the first point if there is one, and measure 1 as current when any
// measure exists.
void CKalpenEditing::RefreshFromScenario()
{
    for (int kind : {okPoint, okAxis2, okAxis4, okPerpend, okParallel, okMiddle, okIntersec, okCurve, okArrow,
                     okEllipse, okPolygon, okLayerPoint})
        VisitRow(*this, kind, [](const auto& list, CKindState& row) { row.m_nCount = static_cast<int32_t>(list.size()); });
    m_nMeasureCount = static_cast<int32_t>(m_scenario.m_measures.size());
    if (!m_scenario.m_points.empty()) {
        m_nSelKind = okPoint;
        m_strSelName = m_scenario.m_points.front()->m_strName;
    } else {
        m_nSelKind = 0;
        m_strSelName.clear();
    }
    SetCurrentMeasure(m_nMeasureCount > 0 ? 1 : 0);
    SelectReference();
}

// nNumber is 1-based. With 3 measures, 2 selects measures[1], while 0 or 4 clears the current
// measure and its token pointer.
void CKalpenEditing::SetCurrentMeasure(int nNumber)
{
    auto& measures = m_scenario.m_measures;
    if (nNumber >= 1 && static_cast<size_t>(nNumber) <= measures.size()) {
        m_nCurMeasure = nNumber;
        m_pMeasure = measures[static_cast<size_t>(nNumber) - 1].get();
        m_pTokens = &m_pMeasure->m_tokens;
    } else {
        m_nCurMeasure = 0;
        m_pMeasure = nullptr;
        m_pTokens = nullptr;
    }
}

// ---- Selection ----

bool CKalpenEditing::SelectFromList(int nListKind, const std::string& strEntry)
{
    if (!IsSelectableKind(nListKind))
        return false;
    m_nSelKind = nListKind;
    m_strSelName = strEntry;
    // An empty entry in the point list means no point is chosen, so the selection is cleared
    // instead of searching for an empty name.
    if (nListKind == okPoint && strEntry.empty())
        m_nSelKind = 0;
    SelectReference();
    return true;
}

// A kind that cannot be selected shows the placeholder fields.
void CKalpenEditing::SelectReference()
{
    if (!IsSelectableKind(m_nSelKind)) {
        m_strRefName = " ";
        m_strRefText = ".";
        return;
    }
    bool found = false;
    VisitRow(*this, m_nSelKind, [&](auto& list, CKindState& row) {
        // The search runs from the back, so when names repeat, the element added last is the one
        // selected.
        auto it = std::find_if(list.rbegin(), list.rend(), [&](const auto& e) { return e->m_strName == m_strSelName; });
        if (it == list.rend()) {
            row.m_pSelected = nullptr;
            return;
        }
        row.m_pSelected = it->get();
        const CElement* selected = row.m_pSelected;
        m_strRefName = selected->m_strName;
        m_strRefText = selected->m_strText;
        m_nSelId = selected->m_nId;
        found = true;
    });
    // A name that no longer matches leaves the row's pointer null and clears the kind and the id.
    if (!found) {
        // Nothing of that name any more (the last point removed, say): no
        // stale element stays selected.
        m_nSelKind = 0;
        m_nSelId = 0;
    }
}

CElement* CKalpenEditing::SelectedElement(int nKind) const
{
    const CKindState* row = RowOf(nKind);
    return row ? row->m_pSelected : nullptr;
}

// Returns false when nothing is selected. Otherwise it stores the typed description on the
// selected element, and a layer group also reopens its group dialog.
bool CKalpenEditing::ModifyDescription()
{
    if (!IsSelectableKind(m_nSelKind))
        return false;
    CElement* selected = SelectedElement(m_nSelKind);
    if (!selected)
        return false;
    selected->m_strText = m_strRefText;
    if (m_nSelKind == okLayerPoint)
        EditLayerGroup();
    OnEditModified();
    return true;
}

bool CKalpenEditing::EditLayerGroup()
{
    // Returns false only when no group is selected. Cancelling the dialog, or ending it with no
    // files, still returns true and leaves the group untouched.
    CLayerList* group = Selected<CLayerList>(okLayerPoint);
    if (!group)
        return false;
    // The working copy stands apart from the pending element, so a group pending
    // at the same time is neither replaced nor lost.
    CLayerList copy;
    copy.CopyFrom(*group);
    const int32_t originalPoints = group->m_nPoints;
    if (!m_pPrompts || !m_pPrompts->ComposeLayerGroup(copy, true) || copy.m_files.empty())
        return true;
    group->m_files = copy.m_files;
    group->m_nFiles = static_cast<int32_t>(copy.m_files.size());
    // The point count can only grow, so any point number already picked against the old count
    // stays within range.
    group->m_nPoints = std::max(copy.m_nPoints, originalPoints);
    group->m_nColour = copy.m_nColour;
    return true;
}

// ---- Adding ----

int32_t CKalpenEditing::NextIdOf(int nKind) const
{
    // The next id is the last element's id plus one, not the highest id. For example, ids 1, 2, 5
    // give 6, and an empty list gives 1. The arithmetic is done in int64 so that a last id of
    // INT32_MAX gives 0 rather than overflowing.
    int64_t next = 1;
    VisitElementList(m_scenario, ListKindOf(nKind), [&](const auto& list) {
        if (!list.empty())
            next = int64_t{list.back()->m_nId} + 1;
    });
    // Id 0 designates nothing, so an id below 1 would not be one.
    if (next < 1 || next > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(next);
}

CMyPoint* CKalpenEditing::AddPoint()
{
    // Both the count cap and an exhausted id report the point limit. A name already taken fails
    // without a message.
    if (m_scenario.m_points.size() >= static_cast<size_t>(kMaxPoints)) {
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kMaxPoints, CKalpenPrompts::iconNone);
        return nullptr;
    }
    if (IsReferenceNameTaken(m_strRefName))
        return nullptr;
    int32_t id = NextIdOf(okPoint);
    if (id == 0) {
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kMaxPoints, CKalpenPrompts::iconNone);
        return nullptr;
    }
    auto point = std::make_unique<CMyPoint>();
    point->m_nId = id;
    point->m_nState = stateNone;
    point->m_strName = m_strRefName;
    point->m_strText = m_strRefText;
    CMyPoint* added = m_scenario.m_points.AddTail(std::move(point));
    RowOf(okPoint)->m_nCount = static_cast<int32_t>(m_scenario.m_points.size());
    OnReferenceAppended(okPoint, added->m_strName);
    OnEditModified();
    return added;
}

// Checks run in this order: kind range, no other pending element, the list limit, the name, then
// the id. Each failure leaves the scenario and the pending state unchanged.
bool CKalpenEditing::AddElement(int nKind)
{
    if (nKind < okAxis2 || nKind > okLayerPoint)
        return false;
    // Only one element or scale pick can be pending at a time.
    if (m_nPendingKind != 0 || m_bScalePending)
        return false;
    const int listKind = ListKindOf(nKind);
    size_t held = 0;
    VisitElementList(m_scenario, listKind, [&](const auto& list) { held = list.size(); });
    auto show = [this](const char* text) {
        if (m_pPrompts)
            m_pPrompts->ShowMessage(text, CKalpenPrompts::iconNone);
    };
    if (held >= static_cast<size_t>(LimitOf(nKind))) {
        show(LimitMessage(nKind));
        return false;
    }
    if (IsReferenceNameTaken(m_strRefName))
        return false;
    const int32_t id = NextIdOf(nKind);
    // A layer group id must also stay at or below kMaxLayerGroupId, because layer point ids are
    // built from it.
    if (nKind == okLayerPoint && (id == 0 || id > kMaxLayerGroupId)) {
        show(KalpenTexts::kLayerGroupIdTooHigh);
        return false;
    }
    if (id == 0) {
        show(LimitMessage(nKind));
        return false;
    }

    double length = 0.0;
    // The arrow's length is asked for before anything is built, so cancelling, or a non-finite
    // value, leaves nothing pending.
    if (nKind == okArrow) {
        std::optional<double> value =
            m_pPrompts ? m_pPrompts->AskValue(KalpenTexts::kArrowLengthPrompt, 0.0) : std::nullopt;
        if (!value || !std::isfinite(*value))
            return false;
        length = *value;
    }

    auto name = [&](CElement& e) {
        e.m_nId = id;
        e.m_nState = stateNone;
        e.m_strName = m_strRefName;
        e.m_strText = m_strRefText;
    };
    std::unique_ptr<CElement> element;
    if (nKind == okLayerPoint) {
        auto group = std::make_unique<CLayerList>();
        name(*group);
        // A layer group whose dialog is cancelled, or which ends with no files, is discarded
        // before it becomes pending.
        if (!m_pPrompts || !m_pPrompts->ComposeLayerGroup(*group, false) || group->m_files.empty())
            return false;
        group->m_nFiles = static_cast<int32_t>(group->m_files.size());
        element = std::move(group);
    } else {
        // Builds the element type of the kind's list, so horizontals and verticals become
        // CParallel.
        VisitElementList(m_scenario, listKind,
                         [&](const auto& list) { element = std::make_unique<ElementOf<decltype(list)>>(); });
        name(*element);
    }
    m_pPending = std::move(element);
    m_nPendingKind = nKind;
    if (CArrow* arrow = Pending<CArrow>())
        arrow->m_dLength = length;
    // Kind okHorizontal or okVertical with id 0 in m_line marks the parallel as horizontal or
    // vertical. That leaves slot 1, its point, as the only slot to pick.
    if (nKind == okHorizontal || nKind == okVertical)
        Pending<CParallel>()->m_line = CElementRef{nKind, 0};
    // The selection is cleared, so the first slot is filled only after the user selects an element
    // again.
    m_nSelKind = 0;
    m_pick.Reset();

    int mode = 0;
    if (CMyCurve* circle = Pending<CMyCurve>()) {
        // Mode answer 0 gives the three-point circle. Any other answer, or no prompts at all,
        // gives the circle by its centre. Ellipses follow the same pattern below.
        mode = m_pPrompts && m_pPrompts->AskCircleMode() == 0 ? cmThreePoints : cmCentre;
        circle->m_nMode = mode;
    } else if (CEllipse* ellipse = Pending<CEllipse>()) {
        mode = m_pPrompts && m_pPrompts->AskEllipseMode() == 0 ? emFivePoints : emFitted;
        ellipse->m_nMode = mode;
    }
    OnPickStarted(PickPrompt(nKind, mode));
    return true;
}

int CKalpenEditing::AskLayerPointNumber()
{
    // Returns the chosen point number, or 0 when there is no group, the group's id is out of
    // range, the dialog is cancelled, or the number is out of range.
    const CLayerList* group = Selected<CLayerList>(okLayerPoint);
    if (!group || group->m_nId < 1 || group->m_nId > kMaxLayerGroupId)
        return 0;
    const int32_t n = group->m_nPoints;
    // A group with one point needs no question.
    if (n == 1)
        return 1;
    if (!m_pPrompts)
        return 0;
    char prompt[80];
    std::snprintf(prompt, sizeof prompt, "Numéro du point significatif (1 à %i)?", static_cast<int>(n));
    std::optional<double> value = m_pPrompts->AskValue(prompt, 1.0);
    if (!value || !std::isfinite(*value))
        return 0;
    // The value is truncated toward zero, not rounded. For example, with 5 points, 3.7 gives 3,
    // while 0.9 gives 0 and is refused.
    double number = std::trunc(*value);
    if (number < 1.0 || number > static_cast<double>(n))
        return 0;
    // The layer point's id, group id + 256 x number, must stay an int32.
    if (number > static_cast<double>((std::numeric_limits<int32_t>::max() - group->m_nId) / 256))
        return 0;
    return static_cast<int>(number);
}

// ---- Picking ----

bool CKalpenEditing::PickReference()
{
    // Each call fills the next slot from the current selection. Once the pick is complete, further
    // calls are refused until CommitPending or CancelPending.
    if (m_pick.m_bComplete)
        return false;
    const int slot = m_pick.m_nNextSlot;

    // A scale pick accepts plain points only, and no point twice. In two-point mode, slot 2
    // completes the pick. In circle mode, slot 3 does. Each id is written into the scale at once.
    if (m_bScalePending) {
        const CElement* point = SelectedElement(okPoint);
        if (m_nSelKind != okPoint || !point)
            return false;
        const std::string& name = point->m_strName;
        const int32_t id = point->m_nId;
        CScale& scale = m_scenario.m_scale;
        switch (slot) {
        case 1:
            m_pick.m_strRef1 = name;
            scale.m_nId1 = id;
            m_pick.m_nNextSlot = 2;
            break;
        case 2:
            if (name == m_pick.m_strRef1)
                return false;
            m_pick.m_strRef2 = name;
            scale.m_nId2 = id;
            if (scale.m_nMode == smCircle)
                m_pick.m_nNextSlot = 3;
            else
                m_pick.m_bComplete = true;
            break;
        case 3:
            if (name == m_pick.m_strRef1 || name == m_pick.m_strRef2)
                return false;
            m_pick.m_strRef3 = name;
            scale.m_nId3 = id;
            m_pick.m_bComplete = true;
            break;
        default: return false;
        }
        return true;
    }

    // The pending element's mode selects the row, so one element kind can follow two different
    // kAllowed rows.
    int mode = 0;
    if (const CMyCurve* circle = Pending<CMyCurve>())
        mode = circle->m_nMode;
    else if (const CEllipse* ellipse = Pending<CEllipse>())
        mode = ellipse->m_nMode;
    const int row = PickRow(m_nPendingKind, mode);
    if (!PendingElement() || !IsReferenceAllowed(row, slot, m_nSelKind))
        return false;
    const CElement* selected = SelectedElement(m_nSelKind);
    if (!selected)
        return false;
    std::string text = selected->m_strName;
    int32_t id = selected->m_nId;

    // A point that serves as a layer group's anchor or as a start point is refused with a message.
    // For an anchor, the message names the group point to use instead.
    if (m_nSelKind == okPoint) {
        auto refuse = [this](const std::string& message) {
            if (m_pPrompts)
                m_pPrompts->ShowMessage(message, CKalpenPrompts::iconStop);
            return false;
        };
        for (const auto& group : m_scenario.m_layerLists)
            if (id != 0 && group->m_nAnchorId == id) {
                std::string g = Utf8(group->m_strName);
                return refuse("Ce point sert au placement du calque " + g + ".\nUtilisez directement " + g +
                              "{1} à la place.");
            }
        for (const auto& polygon : m_scenario.m_polygons)
            if (id != 0 && polygon->m_nStartId == id)
                return refuse("Ce point sert de départ au polygone " + Utf8(polygon->m_strName) + ".");
        for (const auto& ellipse : m_scenario.m_ellipses)
            if (id != 0 && ellipse->m_nStartId == id)
                return refuse("Ce point sert de départ à l'ellipse " + Utf8(ellipse->m_strName) + ".");
    }

    // A layer group is picked as one of its points: the slot text gets "{n}". For example, group
    // CAL with point 2 shows "CAL{2}", and the id encodes both the group and the number.
    if (m_nSelKind == okLayerPoint) {
        const int n = AskLayerPointNumber();
        if (n == 0)
            return false;
        text += "{" + std::to_string(n) + "}";
        id = LayerPointId(selected->m_nId, n);
    }

    // A slot takes an element no earlier slot holds; only an ellipse may be
    // both the point and the line of a perpendicular or a parallel.
    const bool mayRepeat = (row == okPerpend || row == okParallel) && slot == 2 && m_nSelKind == okEllipse;
    if (!mayRepeat)
        for (int earlier = 1; earlier < slot; ++earlier)
            if (m_pick.Ref(earlier) == text)
                return false;

    const CElementRef ref{m_nSelKind, id};
    // Stores into the pending element through the StorePick overload for its type. The list visit
    // only serves to name that type.
    VisitElementList(m_scenario, ListKindOf(m_nPendingKind), [&](const auto& list) {
        if (auto* pending = Pending<ElementOf<decltype(list)>>())
            StorePick(*pending, row, slot, ref);
    });

    std::string* slotTexts[] = {&m_pick.m_strRef1, &m_pick.m_strRef2, &m_pick.m_strRef3,
                            &m_pick.m_strRef4, &m_pick.m_strRef5, &m_pick.m_strRef6};
    *slotTexts[slot - 1] = text;
    // The pick completes when this slot is the row's last. For example, a three-point circle
    // completes on slot 3.
    if (slot >= SlotCountOf(row))
        m_pick.m_bComplete = true;
    else
        ++m_pick.m_nNextSlot;
    return true;
}

// ---- Committing, cancelling, removing ----

bool CKalpenEditing::CommitPending()
{
    // A scale pick commits only when complete. It then turns the own-scale flag on. The ids are
    // already in the scale.
    if (m_bScalePending) {
        if (!m_pick.m_bComplete)
            return false;
        m_nPendingKind = 0;
        m_bScalePending = false;
        OnOwnScaleChanged(true);
        OnEditModified();
        return true;
    }
    if (!m_pick.m_bComplete || !PendingElement())
        return false;
    const int listKind = ListKindOf(m_nPendingKind);
    std::string name;
    VisitRow(*this, listKind, [&](auto& list, CKindState& row) {
        using T = ElementOf<decltype(list)>;
        if (T* pending = Pending<T>()) {
            name = pending->m_strName;
            // The pending pointer gives up ownership, and the list takes it in a new unique_ptr,
            // so exactly one owner remains.
            m_pPending.release();
            list.AddTail(std::unique_ptr<T>(pending));
        }
        row.m_nCount = static_cast<int32_t>(list.size());
    });
    // Listeners are notified with the list kind, so a committed horizontal or vertical is reported
    // as a parallel.
    OnReferenceAppended(listKind, name);
    OnEditModified();
    m_nPendingKind = 0;
    OnReferenceFieldsChanged();
    return true;
}

void CKalpenEditing::CancelPending()
{
    // Cancelling a scale pick clears all three scale ids and turns the own-scale flag off.
    if (m_bScalePending) {
        CScale& scale = m_scenario.m_scale;
        scale.m_nId1 = scale.m_nId2 = scale.m_nId3 = 0;
        OnOwnScaleChanged(false);
        m_nPendingKind = 0;
        m_bScalePending = false;
        OnEditModified();
        return;
    }
    // The cancelled element's name and description go back into the typed fields, so the user can
    // start again without retyping.
    if (const CElement* pending = PendingElement()) {
        m_strRefName = pending->m_strName;
        m_strRefText = pending->m_strText;
        DestroyPending();
        m_nSelKind = 0;
    }
    m_nPendingKind = 0;
    m_pick.Reset();
    OnReferenceFieldsChanged();
}

ReferenceUse CKalpenEditing::FindReferenceUse() const
{
    // Reports the first kind of use found, in this order: another element (including the one
    // pending), then a measure token, then the scale. ruNone means the selection can go.
    const int32_t K = m_nSelKind;
    const int32_t I = m_nSelId;
    if (!IsSelectableKind(K))
        return ruNone;
    auto designates = [K, I](const CElementRef& r) {
        if (r.m_nKind != K)
            return false;
        // A reference to a layer point carries the group and the point number in one id. It is
        // compared through LayerGroupOf with the selected group's id, so a use of any point of the
        // group counts.
        return K == okLayerPoint ? LayerGroupOf(r.m_nId) == I : r.m_nId == I;
    };
    // A start point, an anchor and the scale hold point ids only; 0 is none.
    auto designatesPoint = [K, I](int32_t pointId) { return K == okPoint && I != 0 && pointId == I; };
    auto uses = [&](const auto& element) {
        bool found = false;
        ForEachRef(element, [&](const CElementRef& r) { found = found || designates(r); });
        return found || designatesPoint(PointIdOf(element));
    };

    bool used = false;
    auto walk = [&](const auto& list) {
        for (const auto& e : list)
            used = used || uses(*e);
    };
    const CScenario& s = m_scenario;
    walk(s.m_axes2);
    walk(s.m_axes4);
    walk(s.m_perpends);
    walk(s.m_parallels);
    walk(s.m_intersecs);
    walk(s.m_middles);
    walk(s.m_curves);
    walk(s.m_arrows);
    walk(s.m_ellipses);
    walk(s.m_polygons);
    walk(s.m_layerLists);
    // The element being picked counts too: committing it must not store a
    // reference to an element removed meanwhile.
    VisitElementList(s, ListKindOf(m_nPendingKind), [&](const auto& list) {
        if (const auto* pending = Pending<ElementOf<decltype(list)>>())
            used = used || uses(*pending);
    });
    if (used)
        return ruReference;

    // Only object tokens name elements, and they are matched with the same test as references.
    for (const auto& measure : s.m_measures)
        for (const auto& token : measure->m_tokens)
            if (token->m_nClass == tcObject && designates(CElementRef{token->m_nKind, token->m_nObjectId}))
                return ruMeasure;

    const CScale& scale = s.m_scale;
    if (designatesPoint(scale.m_nId1) || designatesPoint(scale.m_nId2) || designatesPoint(scale.m_nId3))
        return ruScale;
    return ruNone;
}

void CKalpenEditing::RemoveReference()
{
    VisitRow(*this, m_nSelKind, [&](auto& list, CKindState& row) {
        CElement*& selected = row.m_pSelected;
        // The selected element itself when it bears the id, else the first that does.
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& e) { return e.get() == selected && e->m_nId == m_nSelId; });
        // If the selected element does not bear m_nSelId, the first element with that id is
        // removed instead. When no element has the id, only the count is refreshed.
        if (it == list.end())
            it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->m_nId == m_nSelId; });
        if (it != list.end()) {
            if (selected == it->get())
                selected = nullptr;
            list.erase(it);
        }
        row.m_nCount = static_cast<int32_t>(list.size());
    });
    // After a removal the selection falls back to the first point, or to nothing when there are no
    // points.
    m_nSelKind = okPoint;
    m_strSelName = m_scenario.m_points.empty() ? std::string() : m_scenario.m_points.front()->m_strName;
    SelectReference();
    OnEditModified();
}

bool CKalpenEditing::DeleteReference()
{
    // The selection is refreshed first, so the checks below see the current element and not a
    // stale one.
    SelectReference();
    if (!IsSelectableKind(m_nSelKind))
        return false;
    switch (FindReferenceUse()) {
    case ruReference:
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kUsedByReference, CKalpenPrompts::iconNone);
        return false;
    case ruMeasure:
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kUsedByMeasure, CKalpenPrompts::iconNone);
        return false;
    case ruScale:
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kUsedByScale, CKalpenPrompts::iconNone);
        return false;
    case ruNone: break;
    }
    // Without prompts nothing is removed, because removal requires the user's confirmation.
    if (!m_pPrompts ||
        !m_pPrompts->ConfirmOkCancel(std::string(KalpenTexts::kConfirmRemoval) + Utf8(m_strRefName) + "?"))
        return false;
    const int listKind = m_nSelKind;
    const std::string name = m_strSelName;
    // Listeners are told before the removal, while the kind and name are still captured in locals.
    OnReferenceRemoved(listKind, name);
    RemoveReference();
    OnReferenceFieldsChanged();
    return true;
}
