#pragma once
// The scenario editor's editing rules, without any window: the state the
// editor document keeps beside its scenario (selection, pending element,
// current measure, cached counts), adding, picking, committing, cancelling
// and removing references, the names and the use checks.
//
// The document derives from CKalpenEditing, so these members are the
// document's own. What the rules must ask or tell the user goes through
// CKalpenPrompts (dialogs in the program, scripted answers in tests); what
// the panels must show after a change goes through the protected notices.
//
// Text: every string kept here (names, descriptions, slot texts) holds code
// page 1252 bytes, as the model does. Every text handed to CKalpenPrompts is
// UTF-8, ready to show.

#include "model/Scenario.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts the rules show, in UTF-8.
namespace KalpenTexts {
inline constexpr const char* kMaxPoints = "Nombre maximal de points.";
inline constexpr const char* kMaxElements = "Nombre maximal d'élément de ce type.";
inline constexpr const char* kMaxParallels = "Nombre maximal d'élément du type parallèle atteint.";
// A layer group whose id would pass 255: its layer points (group id + 256 x
// point number) could no longer be told apart from another group's.
inline constexpr const char* kLayerGroupIdTooHigh =
    "Numéro de groupe de calques supérieur à 255: supprimez d'abord le dernier groupe de la liste.";
inline constexpr const char* kArrowLengthPrompt = "Longueur en millimètre de la \"Flèche\".";
inline constexpr const char* kUsedByReference = "Suppression impossible: référence utilisée par une autre.";
inline constexpr const char* kUsedByMeasure = "Suppression impossible: référence utilisée dans une mesure.";
inline constexpr const char* kUsedByScale = "Suppression impossible: référence utilisée dans l'échelle.";
// Removal question: kConfirmRemoval + name + "?".
inline constexpr const char* kConfirmRemoval = "Voulez-vous vraiment suprimer la référence: ";
// The measure builder.
inline constexpr const char* kNewMeasureName = "Entrez un nouveau nom pour la mesure";
// Measure removal question: kConfirmMeasureRemoval + name + "?".
inline constexpr const char* kConfirmMeasureRemoval = "Vous voulez vraiment suprimer la mesure: ";
inline constexpr const char* kProcessTooLong = "Processus trop long.";
inline constexpr const char* kImpossible = "Impossible!";
inline constexpr const char* kIncludedMeasurePrompt = "Numéro de la mesure à inclure.";
inline constexpr const char* kConstantPrompt = "Constante, incluse dans le calcul.";
// The scale definition.
inline constexpr const char* kOwnScaleQuestion = "Le scénario contiendra une échelle sur mesure ?";
inline constexpr const char* kScaleDefaultPrompt = "Valeur par défaut (optionnelle).";
} // namespace KalpenTexts

// Modal questions and messages. Each call stands for one dialog or message
// box; the program opens it, a test answers from a script.
class CKalpenPrompts {
public:
    virtual ~CKalpenPrompts() = default;

    enum Icon { iconNone, iconStop, iconQuestion };

    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // A message box with OK and Cancel: true for OK.
    virtual bool ConfirmOkCancel(const std::string& text) = 0;
    // A message box with Yes and No and the question icon: true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // CValueDlg with this prompt and first value: the number typed on OK,
    // nullopt on Cancel.
    virtual std::optional<double> AskValue(const std::string& prompt, double initial) = 0;
    // CCircleModeDlg, CEllipseModeDlg, CScaleModeDlg: 0 for the first button
    // (IDOK), 1 for anything else.
    virtual int AskCircleMode() = 0;
    virtual int AskEllipseMode() = 0;
    virtual int AskScaleMode() = 0;
    // CLayerGroupDlg, modal, on `group` (its name is group.m_strName): when it
    // ends, the dialog has written its files (m_nFiles, m_files), points and
    // colour into the group. bEditing: an existing group, shown with its
    // files, points and colour. True when it ended with "Valider".
    virtual bool ComposeLayerGroup(CLayerList& group, bool bEditing) = 0;
};

// The six slots of the pick dialog for the element or the scale pending.
struct CPickSlots {
    std::string m_strRef1, m_strRef2, m_strRef3, m_strRef4, m_strRef5, m_strRef6; // shown in slots 1 to 6
    int32_t m_nNextSlot = 1;  // the slot the next accepted reference fills
    bool m_bComplete = false; // every slot the pending element needs is filled

    // Slot 1 to 6; any other number gives an empty text.
    const std::string& Ref(int nSlot) const;
    void Reset();
};

// What the editor keeps beside one reference list of the scenario.
struct CKindState {
    CElement* m_pSelected = nullptr; // selected in the kind's list box; points into the list, never owns
    int32_t m_nCount = 0;            // the number of elements of the list, kept in step
};

// Where a reference in use was found (FindReferenceUse).
enum ReferenceUse : int32_t {
    ruNone = 0,      // not used: it may be removed
    ruReference = 1, // by another reference (or the pending element)
    ruMeasure = 2,   // by an object token of a measure
    ruScale = 3,     // one of the scale's points
};

class CKalpenEditing {
public:
    CKalpenEditing();
    virtual ~CKalpenEditing();
    CKalpenEditing(const CKalpenEditing&) = delete;
    CKalpenEditing& operator=(const CKalpenEditing&) = delete;

    // ---- Limits and tables (the same for every document) ----

    static constexpr int kMaxPoints = 100;
    static constexpr int kMaxElementsPerKind = 20;
    static constexpr int kMaxNameLength = 16;  // characters of a reference's name
    static constexpr int kMaxTextLength = 160; // characters of a reference's description
    static constexpr int32_t kMaxLayerGroupId = 255;
    // Rows of the allowed-reference table beyond the ObjectKinds 2 to 14.
    static constexpr int kRowCircleByCentre = 15;
    static constexpr int kRowFittedEllipse = 16;

    // The list (and list box) an ObjectKind lives in: 10 and 11 give 5; 1 to 9,
    // 12, 13, 14 give themselves; anything else 0.
    static int ListKindOf(int nKind);
    // The most elements the kind's list may hold: 100 points, 20 of any other kind.
    static int LimitOf(int nKind);
    // The message shown when the kind's list is full (UTF-8).
    static const char* LimitMessage(int nKind);
    // The row of the allowed-reference table for a pending kind (2 to 14) and
    // its circle or ellipse mode: 15 for a circle by centre, 16 for a fitted
    // ellipse, else the kind; 0 for a kind that has no row.
    static int PickRow(int nPendingKind, int nMode);
    // The allowed-reference table: whether slot nSlot (1 to 6) of row nRow
    // (2 to 16) accepts a reference of kind nKind (1 to 14). Everything outside
    // the table, kind 0 included, is false.
    static bool IsReferenceAllowed(int nRow, int nSlot, int nKind);
    // The kinds that slot nSlot of row nRow accepts, in increasing order.
    static std::vector<int> AllowedKinds(int nRow, int nSlot);
    // The number of slots that complete an element of row nRow (0 for none).
    static int SlotCountOf(int nRow);
    // The pick dialog's prompt for a pending kind and mode (UTF-8); nullptr for none.
    static const char* PickPrompt(int nPendingKind, int nMode);
    // The scale's pick prompt, two points (mode 0) or three (mode 1).
    static const char* ScalePickPrompt(int nScaleMode);

    // ---- Typing in the REFERENCES panel ----

    // The name as typed (UTF-8), normalised: at most 16 characters, trimmed of
    // white space at both ends, in capitals per character within code page
    // 1252 (length kept). nullopt when code page 1252 cannot hold the text.
    static std::optional<std::string> NormaliseReferenceName(std::string_view utf8);
    // The description as typed (UTF-8): at most 160 characters, else unchanged;
    // nullopt when code page 1252 cannot hold it.
    static std::optional<std::string> TypedDescription(std::string_view utf8);
    // Both edits of the panel as the user left them: m_strRefName and
    // m_strRefText take the normalised name and the description. False, and
    // nothing changes, when either cannot be held in code page 1252 (the panel
    // then puts the kept values back into its edits).
    bool SetTypedReferenceFields(std::string_view utf8Name, std::string_view utf8Text);

    // ---- Names ----

    // True when a new reference may not take this name: empty or a single
    // blank, or the name of any element of the twelve reference lists, or the
    // name of the element pending (byte for byte, case counts).
    bool IsReferenceNameTaken(const std::string& strName) const;
    // True when a new measure may not take this name: empty or a single blank,
    // or the name of a measure.
    bool IsMeasureNameTaken(const std::string& strName) const;

    // ---- Life cycle ----

    // Ends whatever is pending without touching the scenario's lists or the
    // modified flag: the pending element is destroyed, the scale stops
    // waiting (the ids it already has stay), the pick slots are emptied, and
    // OnPickClosed() lets the document close the pick dialog. The document
    // calls it first in New, Open and the built-in scenarios, before it
    // empties the scenario.
    void AbandonPending();
    // The REFERENCES panel emptied: AbandonPending, nothing selected, the
    // fields " " and ".".
    void ClearReferenceState();
    // A new scenario: AbandonPending, the scenario emptied (its scale keeps
    // its default length, as CScenario::DeleteAll leaves it), named "Aucun"
    // with the description " ", every member of the editing state zero,
    // empty or absent (but m_nScenarioDlgHeight, which the view measures),
    // the fields " " and ".".
    void NewScenario();
    // Before a file is read into m_scenario: AbandonPending, the scenario
    // emptied and every pointer into it forgotten.
    void BeginOpen();
    // After a read that failed: a fresh empty scenario as NewScenario gives,
    // with the scale's constructed values too, so that nothing of the earlier
    // scenario or of a partial read remains.
    void OpenFailed();
    // The state half of showing a whole scenario afresh: the counts copied
    // from the lists, the first point selected (or nothing), the first
    // measure current (or none), SelectReference.
    void RefreshFromScenario();
    // The current measure by its 1-based number: m_pMeasure and m_pTokens
    // follow; a number with no measure (0 included) gives none, with
    // m_nCurMeasure 0.
    void SetCurrentMeasure(int nNumber);

    // ---- Selection ----

    // A list box's selection changed: nListKind is the list's kind (1 to 9,
    // 12, 13, 14; a horizontal or vertical is listed, so selected, as 5) and
    // strEntry the selected entry's text (cp1252); an empty entry of the point
    // list selects nothing. Then SelectReference. False for a kind that has
    // no list.
    bool SelectFromList(int nListKind, const std::string& strEntry);
    // Looks up m_strSelName in the list of m_nSelKind from its last element
    // to its first; the first found becomes the kind's selected element, its
    // name and description go to m_strRefName and m_strRefText, its id to
    // m_nSelId. Not found: the selection is cleared (m_nSelKind 0, m_nSelId
    // 0, the kind's selected element absent); the fields stay. Nothing
    // selected: the fields become " " and ".".
    void SelectReference();
    // The element selected in the list of kind nKind (10, 11 give the
    // parallel), or nullptr.
    CElement* SelectedElement(int nKind) const;
    // The same as its own class, where the caller needs it.
    template <class T>
    T* Selected(int nKind) const
    {
        return dynamic_cast<T*>(SelectedElement(nKind));
    }
    // The cached number of elements of the kind's list (10, 11 give the parallels').
    int32_t CountOf(int nKind) const;
    // The element pending (of kind m_nPendingKind), or nullptr.
    CElement* PendingElement() const;
    // The same as its own class: nullptr unless the element pending is one.
    template <class T>
    T* Pending() const
    {
        return dynamic_cast<T*>(PendingElement());
    }
    // "Modifier description": the selected reference's description becomes
    // m_strRefText and the document is modified; a selected layer group is
    // then edited as well (EditLayerGroup). False, and nothing happens, when
    // nothing is selected.
    bool ModifyDescription();
    // Edits the selected layer group through ComposeLayerGroup on a working
    // copy held apart from any pending group; on "Valider" with at least one
    // file the group takes the copy's files, points (never fewer than it had)
    // and colour; otherwise it stays as it was. False when no layer group is
    // selected.
    bool EditLayerGroup();

    // ---- Adding ----

    // "Ajouter" of the points: refuses a full list (100) with its message and
    // a taken name silently; else appends a point named m_strRefName with the
    // description m_strRefText, numbered last + 1. Works while an element or
    // the scale is pending. The new point, or nullptr when refused.
    CMyPoint* AddPoint();
    // "Ajouter", "Horizontale", "Verticale" of kinds 2 to 14: nothing while
    // something is pending, a full list refused with its message, a taken
    // name silently, a layer group whose id would pass 255 with
    // kLayerGroupIdTooHigh; an arrow asks its length (Cancel: nothing), a
    // layer group its files (ComposeLayerGroup; not confirmed or no file:
    // nothing); then the element numbered last + 1 is pending
    // (m_nPendingKind), nothing is selected, the pick slots start afresh, a
    // circle or an ellipse asks its mode, and OnPickStarted(prompt) opens the
    // pick dialog. True when an element became pending.
    bool AddElement(int nKind);
    // The id a new element of this kind takes: the last id of its list + 1,
    // 1 for an empty list; 0 when the last id leaves no room (INT32_MAX).
    int32_t NextIdOf(int nKind) const;
    // The significant point of the layer group selected in its list box:
    // 1 without asking when the group has one point; else asks through
    // AskValue ("Numéro du point significatif (1 à n)?", first value 1.0),
    // and returns the value truncated toward zero when it lies in 1..n. 0 for
    // Cancel, a value out of range or not finite, no group selected, or a
    // group whose id lies outside 1..255 (its layer points would be taken for
    // another group's).
    int AskLayerPointNumber();

    // ---- Picking ----

    // The pick dialog's "Ajouter": offers the selected reference (m_nSelKind
    // and its selected element) for the next slot of the pending element or
    // scale. Refused without a word: complete already, a kind the table does
    // not allow, nothing selected, a repeated element where the slot must
    // differ, a cancelled layer point number. A point that anchors a layer
    // group or starts a polygon or a fitted ellipse is refused with the
    // stop-icon message naming it. A layer group is taken as its layer point
    // "NAME{n}" with id group id + 256 x n. True when a slot was filled (the
    // dialog then shows m_pick afresh).
    bool PickReference();

    // ---- Committing, cancelling, removing ----

    // "Valider": only when the pick is complete. The scale: it stops waiting,
    // "Sur mesure" ticked, modified. An element: appended at the tail of its
    // list (10 and 11 to the parallels), the count and the list box follow,
    // modified. Nothing is pending afterwards; the selection stays. False,
    // and nothing happens, when nothing is pending or the pick is incomplete.
    bool CommitPending();
    // "Annuler": the scale: its three ids 0, "Sur mesure" cleared, modified.
    // An element: its name and description go back to m_strRefName and
    // m_strRefText, it is destroyed, nothing is selected; the scenario and the
    // modified flag are untouched. Nothing is pending afterwards.
    void CancelPending();
    // Who designates the selected reference (m_nSelKind, m_nSelId): the
    // references of every list (and of the element pending), then the
    // measures' object tokens, then for a point the scale's three ids. A
    // layer group is designated through its layer points (id modulo 256).
    ReferenceUse FindReferenceUse() const;
    // Removes the element of kind m_nSelKind whose id is m_nSelId, if there is
    // one, and the pointer that designated it; then selects the first point
    // and marks the document modified.
    void RemoveReference();
    // "Supression": SelectReference, FindReferenceUse with its message when
    // used, the confirmation, then the list entry removed (notice) and
    // RemoveReference. With nothing selected it does nothing and shows
    // nothing. True when a reference was removed.
    bool DeleteReference();

    // ---- Measures (the SCENARIO panel) ----

    // The longest process the builder makes.
    static constexpr int kMaxTokens = 100;
    // The keyword dialog's entries (0-based index n gives MeasureFunction
    // n + 1) and the operator dialog's (n gives OperatorCode n + 1).
    static constexpr int kKeywordEntries = 7;
    static constexpr int kOperatorEntries = 10;

    // "Nouvelle mesure" with the name typed (cp1252, compared as typed): a
    // taken name (IsMeasureNameTaken) is refused with kNewMeasureName;
    // otherwise a measure with the description "." and the id last + 1 is
    // appended (OnMeasureAppended), the document is modified and the new
    // measure becomes current (OnMeasureSelected). The new measure, or
    // nullptr when refused.
    CMeasure* AddMeasure(const std::string& strName);
    // "Supression de la mesure" on the measure list's entry nIndex (0-based)
    // with its text: nothing without a current measure or an entry; else the
    // question, and on OK the measure at that position is destroyed with its
    // tokens (OnMeasureRemoved), modified, and the first measure, or none,
    // becomes current. True when a measure was removed.
    bool DeleteMeasure(int nIndex, const std::string& strEntry);

    // The checks every token button but "Supprimer" makes before its dialog:
    // a current measure (silently), then room for a token (IsProcessFull).
    bool CanAppendToken();
    // True, after kProcessTooLong, when the current measure holds 100 tokens.
    bool IsProcessFull();
    // The token buttons after their dialog. Each first makes the checks of
    // CanAppendToken (the panel has made them already, so no message comes
    // twice: the full check is silent here), appends its token at the end of
    // the current measure, marks the document modified and lets the panel
    // render the process (OnProcessChanged). True when a token was appended.
    //
    // The keyword dialog's entry nIndex (0 to 6; anything else: nothing).
    // "-MESURE" (4) asks the number of the measure to include; Cancel gives
    // nothing; a number that, truncated, is not a position of the list
    // (1 to the number of measures), is the current measure's, or is not
    // finite gives kImpossible. The token keeps the id of the measure at that
    // position, so a later removal never turns it to another measure.
    bool AppendKeyword(int nIndex);
    // The operator dialog's entry nIndex (0 to 9; anything else: nothing).
    bool AppendOperator(int nIndex);
    // "(" and ")".
    bool AppendParen(int nParen);
    bool AppendSeparator();
    // "Constante": asks the value (Cancel: nothing).
    bool AppendConstant();
    // "Référence": the selected reference (m_nSelKind, m_nSelId), nothing
    // while something is pending or nothing with an id is selected. A layer
    // group asks its point (AskLayerPointNumber; 0 drops the token); a point
    // that anchors a layer group is refused with the stop-icon message.
    bool AppendReference();
    // "Supprimer": the last token of the current measure removed; no token
    // or no measure: nothing.
    bool RemoveLastToken();

    // ---- The scenario's own scale ----

    // "Modifier" of the "Echelle" group. No: the scale's three ids 0 and
    // "Sur mesure" cleared, its default length and mode kept, not modified;
    // a scale still waiting for its points stops waiting (its pick dialog
    // closes), so that no half-picked scale stays; an element pending stays.
    // Yes: whatever was pending is dropped, the scale is pending
    // (m_nPendingKind 1, m_bScalePending), the default length is asked (OK:
    // m_nDefined 1 and the value; Cancel: m_nDefined 0), then the mode, and
    // the pick dialog opens with the prompt for two or three points.
    void DefineScale();

    // ---- The state (the document's members) ----

    CScenario m_scenario;
    CKalpenPrompts* m_pPrompts = nullptr; // not owned; no prompt: nothing shown, every question cancelled

    // The REFERENCES panel's name (trimmed, capitals) and description, cp1252.
    const std::string& GetRefName() const { return m_strRefName; }
    const std::string& GetRefText() const { return m_strRefText; }

    int32_t m_nScenarioDlgHeight = 0;
    std::string m_strProcess; // the current measure's process text (cp1252)

    // The selected reference: its ObjectKind (1 to 9, 12, 13, 14; 0 nothing),
    // its name (the list entry's text) and its id.
    int32_t GetSelKind() const { return m_nSelKind; }
    const std::string& GetSelName() const { return m_strSelName; }
    int32_t GetSelId() const { return m_nSelId; }

    // The number of measures; the current one, 1-based (0 none), and its tokens.
    int32_t GetMeasureCount() const { return m_nMeasureCount; }
    int32_t GetCurMeasure() const { return m_nCurMeasure; }
    CMeasure* GetMeasure() const { return m_pMeasure; }
    const CObList<CToken>* GetTokens() const { return m_pTokens; }

    // What is pending: 0 nothing, 1 the scale, 2 to 14 a new element of that kind.
    int32_t GetPendingKind() const { return m_nPendingKind; }
    // The scale waits for its points.
    bool IsScalePending() const { return m_bScalePending; }
    // The pick dialog's slots for what is pending.
    const CPickSlots& GetPickSlots() const { return m_pick; }

protected:
    // Notices for the panels; the document turns them into changes of its
    // controls. Nothing by default.
    virtual void OnEditModified() {}
    // An entry appended to, or removed from, the list box of nListKind.
    virtual void OnReferenceAppended(int nListKind, const std::string& strName) { (void)nListKind, (void)strName; }
    virtual void OnReferenceRemoved(int nListKind, const std::string& strName) { (void)nListKind, (void)strName; }
    // The REFERENCES panel's values (name, description) go to its controls.
    virtual void OnReferenceFieldsChanged() {}
    // The SCENARIO panel's "Sur mesure" check is set or cleared.
    virtual void OnOwnScaleChanged(bool bOwnScale) { (void)bOwnScale; }
    // A pick dialog is wanted with this prompt (UTF-8), replacing any earlier one.
    virtual void OnPickStarted(const std::string& strPrompt) { (void)strPrompt; }
    // The pick dialog must close: what it served was abandoned.
    virtual void OnPickClosed() {}
    // A measure's name appended to, or its entry (0-based) removed from, the
    // measures list.
    virtual void OnMeasureAppended(const std::string& strName) { (void)strName; }
    virtual void OnMeasureRemoved(int nIndex) { (void)nIndex; }
    // The measure of that 1-based number (0: none) becomes current and is
    // shown. By default it only becomes current.
    virtual void OnMeasureSelected(int nNumber) { SetCurrentMeasure(nNumber); }
    // The current measure's tokens changed: the panel renders and checks
    // the process and shows it.
    virtual void OnProcessChanged() {}

private:
    std::string m_strRefName;
    std::string m_strRefText;

    int32_t m_nSelKind = 0;
    std::string m_strSelName;
    int32_t m_nSelId = 0;

    int32_t m_nMeasureCount = 0;
    int32_t m_nCurMeasure = 0;
    CMeasure* m_pMeasure = nullptr;       // in m_scenario.m_measures
    CObList<CToken>* m_pTokens = nullptr; // the current measure's

    // One row per reference list, indexed by its ObjectKind (1 to 9, 12, 13,
    // 14); horizontals and verticals are parallels, so rows 10 and 11 stay
    // empty, as does row 0.
    std::array<CKindState, okLayerPoint + 1> m_kinds;
    // The new element being picked, of kind m_nPendingKind (2 to 14), owned
    // here until it is committed or destroyed; at most one at a time.
    std::unique_ptr<CElement> m_pPending;
    int32_t m_nPendingKind = 0;
    bool m_bScalePending = false;
    CPickSlots m_pick;

    // The row of the list a kind lives in (ListKindOf), or nullptr.
    CKindState* RowOf(int nKind);
    const CKindState* RowOf(int nKind) const;
    // Calls f(list, row) with the scenario's list of a list kind and its row;
    // false for a kind that has no list. Self is this class, const or not.
    template <class Self, class F>
    static bool VisitRow(Self& self, int nListKind, F&& f);

    void ForgetPointers();
    void DestroyPending();
};
