// The measure builder of the SCENARIO panel: measures created and removed,
// and a measure's process built by appending one token at a time.

#include "editor/core/KalpenEditing.h"

#include "platform/text/Cp1252.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Creates and removes the scenario's measures, and builds the current measure's process by adding
// or removing one token at a time. Measures are chosen by 1-based positions in
// m_scenario.m_measures, but tokens store measure and object ids. Each appending step needs a
// selected measure (m_nCurMeasure nonzero, m_pMeasure and m_pTokens set) and fewer than kMaxTokens
// tokens. It may ask the user through m_pPrompts, then appends to m_pTokens and calls
// OnEditModified and then OnProcessChanged. RemoveLastToken needs only a selected measure with a
// nonempty token list.
std::string Utf8(const std::string& cp1252) { return Utf8FromCp1252(cp1252); }

} // namespace

// ---- Measures ----

CMeasure* CKalpenEditing::AddMeasure(const std::string& strName)
{
    // A duplicate name is refused with a message, and no measure is added or selected.
    if (IsMeasureNameTaken(strName)) {
        if (m_pPrompts)
            m_pPrompts->ShowMessage(KalpenTexts::kNewMeasureName, CKalpenPrompts::iconNone);
        return nullptr;
    }
    auto& measures = m_scenario.m_measures;
    // The new id is one above the last measure's id. For example, a last id of 7 gives 8, and an
    // empty list starts at 1.
    int32_t id = 1;
    if (!measures.empty()) {
        const int32_t last = measures.back()->m_nId;
        // A file may leave no id above its last measure's.
        if (last == std::numeric_limits<int32_t>::max())
            return nullptr;
        id = last + 1;
    }
    auto measure = std::make_unique<CMeasure>();
    measure->m_strName = strName;
    // A new measure's text is ".", the same text RenderProcess gives for an empty process.
    measure->m_strText = ".";
    measure->m_nId = id;
    OnMeasureAppended(strName);
    CMeasure* added = measures.AddTail(std::move(measure));
    // m_nMeasureCount follows the list size after every change, and OnMeasureSelected takes a
    // 1-based position, here the new last measure.
    m_nMeasureCount = static_cast<int32_t>(measures.size());
    OnEditModified();
    OnMeasureSelected(m_nMeasureCount);
    return added;
}

bool CKalpenEditing::DeleteMeasure(int nIndex, const std::string& strEntry)
{
    auto& measures = m_scenario.m_measures;
    // Removal needs a selected measure and a valid 0-based index; with no prompts, or when the
    // user presses Cancel, nothing is removed.
    if (m_nCurMeasure == 0 || nIndex < 0 || static_cast<size_t>(nIndex) >= measures.size())
        return false;
    if (!m_pPrompts ||
        !m_pPrompts->ConfirmOkCancel(std::string(KalpenTexts::kConfirmMeasureRemoval) + Utf8(strEntry) + "?"))
        return false;
    // OnMeasureRemoved runs while the measure is still in the list.
    OnMeasureRemoved(nIndex);
    // Nothing may point at the measure once it is gone.
    m_pMeasure = nullptr;
    m_pTokens = nullptr;
    m_nCurMeasure = 0;
    measures.erase(measures.begin() + nIndex);
    m_nMeasureCount = static_cast<int32_t>(measures.size());
    OnEditModified();
    // After a removal the first measure is selected, or none (0) when the list is now empty.
    OnMeasureSelected(m_nMeasureCount > 0 ? 1 : 0);
    return true;
}

// ---- Tokens ----

bool CKalpenEditing::IsProcessFull()
{
    // The process counts as full at kMaxTokens tokens or more; with no token list it is not full,
    // and the message shows only when it is full.
    if (!m_pTokens || m_pTokens->size() < static_cast<size_t>(kMaxTokens))
        return false;
    if (m_pPrompts)
        m_pPrompts->ShowMessage(KalpenTexts::kProcessTooLong, CKalpenPrompts::iconNone);
    return true;
}

bool CKalpenEditing::CanAppendToken()
{
    // The message from IsProcessFull is reached only when a measure is selected.
    if (m_nCurMeasure == 0 || !m_pMeasure || !m_pTokens)
        return false;
    return !IsProcessFull();
}

namespace {

// A token of that class, every other field 0.
std::unique_ptr<CToken> NewToken(int32_t nClass)
{
    auto token = std::make_unique<CToken>();
    token->m_nClass = nClass;
    return token;
}

} // namespace

// The checks of CanAppendToken without its message, for the steps after a dialog.
static bool HasRoom(const CObList<CToken>* tokens)
{
    return tokens && tokens->size() < static_cast<size_t>(CKalpenEditing::kMaxTokens);
}

bool CKalpenEditing::AppendKeyword(int nIndex)
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens))
        return false;
    if (nIndex < 0 || nIndex >= kKeywordEntries)
        return false;
    auto token = NewToken(tcFunction);
    // Keyword entries are 0-based and function codes 1-based, so entry 0 gives function 1.
    token->m_nFunction = nIndex + 1;
    if (token->m_nFunction == mfMeasure) {
        if (!m_pPrompts)
            return false;
        // Cancel leaves the process unchanged.
        std::optional<double> typed = m_pPrompts->AskValue(KalpenTexts::kIncludedMeasurePrompt, 0.0);
        if (!typed)
            return false;
        // A position in the list, 1 to the number of measures, not the
        // current one; anything else (not finite, beyond an int) is refused.
        const double n = std::isfinite(*typed) ? std::trunc(*typed) : 0.0;
        // Example: with three measures and the second one current, typing 3.9 truncates to 3 and
        // takes the third measure. Typing 2, 0, or NaN (which becomes 0) is refused with a
        // message.
        if (n < 1.0 || n > static_cast<double>(m_nMeasureCount) ||
            n > static_cast<double>(m_scenario.m_measures.size()) || n == static_cast<double>(m_nCurMeasure)) {
            m_pPrompts->ShowMessage(KalpenTexts::kImpossible, CKalpenPrompts::iconNone);
            return false;
        }
        // The token keeps the measure's id, not its position; the renderer looks the measure up by
        // that id.
        token->m_nObjectId = m_scenario.m_measures[static_cast<size_t>(n) - 1]->m_nId;
    }
    m_pTokens->AddTail(std::move(token));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::AppendOperator(int nIndex)
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens))
        return false;
    if (nIndex < 0 || nIndex >= kOperatorEntries)
        return false;
    auto token = NewToken(tcOperator);
    token->m_nOperator = nIndex + 1;
    m_pTokens->AddTail(std::move(token));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::AppendParen(int nParen)
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens))
        return false;
    if (nParen != parenOpen && nParen != parenClose)
        return false;
    auto token = NewToken(tcParen);
    token->m_nParen = nParen;
    m_pTokens->AddTail(std::move(token));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::AppendSeparator()
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens))
        return false;
    m_pTokens->AddTail(NewToken(tcSeparator));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::AppendConstant()
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens) || !m_pPrompts)
        return false;
    // Cancel leaves the process unchanged; any double typed is stored as given.
    std::optional<double> value = m_pPrompts->AskValue(KalpenTexts::kConstantPrompt, 0.0);
    if (!value)
        return false;
    auto token = NewToken(tcConstant);
    token->m_dConstant = *value;
    m_pTokens->AddTail(std::move(token));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::AppendReference()
{
    if (m_nCurMeasure == 0 || !m_pMeasure || !HasRoom(m_pTokens))
        return false;
    // While something is pending the selection serves the pick dialog.
    if (m_nPendingKind != 0 || m_bScalePending || m_nSelKind == 0 || m_nSelId == 0)
        return false;
    auto token = NewToken(tcObject);
    // The token takes the selection's kind and id; for a layer point the id is replaced below.
    token->m_nKind = m_nSelKind;
    token->m_nObjectId = m_nSelId;
    if (m_nSelKind == okLayerPoint) {
        // A return of 0 means no number was given, and nothing is appended.
        const int n = AskLayerPointNumber();
        if (n == 0)
            return false;
        // The stored id combines the selected element's id with the point number n.
        token->m_nObjectId = LayerPointId(SelectedElement(okLayerPoint)->m_nId, n);
    } else if (m_nSelKind == okPoint) {
        // A point that anchors any layer list cannot be referenced. The message gives that list's
        // name, converted to UTF-8, and tells the user to use its {1} form instead.
        for (const auto& group : m_scenario.m_layerLists)
            if (group->m_nAnchorId == m_nSelId) {
                if (m_pPrompts) {
                    const std::string g = Utf8(group->m_strName);
                    m_pPrompts->ShowMessage("Ce point sert au placement du calque " + g + ".\nUtilisez directement " +
                                                g + "{1} à la place.",
                                            CKalpenPrompts::iconStop);
                }
                return false;
            }
    }
    m_pTokens->AddTail(std::move(token));
    OnEditModified();
    OnProcessChanged();
    return true;
}

bool CKalpenEditing::RemoveLastToken()
{
    // Removal needs no room check and no confirmation; an empty process returns false.
    if (m_nCurMeasure == 0 || !m_pMeasure || !m_pTokens || m_pTokens->empty())
        return false;
    m_pTokens->pop_back();
    OnEditModified();
    OnProcessChanged();
    return true;
}
