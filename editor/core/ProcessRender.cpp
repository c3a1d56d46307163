/*
 * Turns a process's token list into its text by walking the list once with CProcessRenderer.
 * RenderToken reads each token, and a function token's renderer then consumes the following tokens
 * as its references. Names come from the scenario's lists through FindLastById, so a reference
 * whose id is absent makes the process invalid. RenderProcess stops at the first step that fails
 * and otherwise ends the text with "."; CheckProcess adds the message for the invalid case.
 */
#include "editor/core/ProcessRender.h"

#include "editor/core/KalpenEditing.h"

#include <charconv>
#include <system_error>

namespace {

// The element of `list` whose id is `id`, searched from the last to the first.
template <class T>
const T* FindLastById(const CObList<T>& list, int32_t id)
{
    // Null entries are skipped; when ids are duplicated, the later element wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (*it)->m_nId == id)
            return it->get();
    return nullptr;
}

template <class T>
bool AppendName(const CObList<T>& list, int32_t id, std::string& out)
{
    // When the id is not found, out is left untouched.
    const T* element = FindLastById(list, id);
    if (!element)
        return false;
    out += element->m_strName;
    return true;
}

// Kinds of the axis family, which "Distance[" refuses as its first reference
// and which open the two-line form of an angle.
bool IsLineKind(int32_t kind)
{
    switch (kind) {
    case okAxis2:
    case okAxis4:
    case okPerpend:
    case okParallel:
    case okHorizontal:
    case okVertical:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CProcessRenderer::TakeReference()
{
    if (AtEnd())
        return false;
    m_pToken = m_tokens[m_pos].get();
    ++m_pos;
    return true;
}

bool CProcessRenderer::RenderNextObject(bool (*accepts)(int32_t kind))
{
    // A reference missing at the end is accepted: a Distance token alone renders as
    // "Distance[,].", and the process is valid.
    if (!TakeReference())
        return true;
    // A token of another class, or of a refused kind, is still consumed and makes the process
    // invalid.
    return m_pToken && m_pToken->m_nClass == tcObject && (!accepts || accepts(m_pToken->m_nKind)) &&
           RenderReference();
}

bool CProcessRenderer::RenderToken()
{
    if (AtEnd())
        return false;
    m_pToken = m_tokens[m_pos].get();
    ++m_pos;
    // A null entry makes the process invalid.
    if (!m_pToken)
        return false;
    switch (m_pToken->m_nClass) {
    case tcFunction:
        return RenderKeyword();
    case tcObject:
        return RenderReference();
    case tcConstant: {
        // "%.2f" in the C locale whatever the program's locale: to_chars
        // never uses a decimal comma. 400 characters hold the longest double.
        char buffer[400];
        // For example, 2.5 gives "2.50" and -0.004 gives "-0.00".
        auto result = std::to_chars(buffer, buffer + sizeof buffer, m_pToken->m_dConstant, std::chars_format::fixed, 2);
        if (result.ec != std::errc())
            return false;
        m_out.append(buffer, result.ptr);
        return true;
    }
    case tcOperator: {
        const char* text = OperatorText(m_pToken->m_nOperator);
        // A code with no operator text is invalid.
        if (!text)
            return false;
        m_out += text;
        return true;
    }
    case tcParen:
        if (m_pToken->m_nParen == parenOpen) {
            m_out += '(';
            return true;
        }
        if (m_pToken->m_nParen == parenClose) {
            m_out += ')';
            return true;
        }
        return false;
    case tcSeparator:
        m_out += '|';
        return true;
    default:
        return false;
    }
}

bool CProcessRenderer::RenderKeyword()
{
    switch (m_pToken->m_nFunction) {
    case mfDistance:
        return RenderDistance();
    case mfAngle:
    case mfObtuseAngle:
        return RenderAngle();
    case mfRadius:
        return RenderRadius();
    case mfMeasure: {
        // An included measure whose id no longer exists makes the process invalid.
        const CMeasure* measure = FindLastById(m_scenario.m_measures, m_pToken->m_nObjectId);
        if (!measure)
            return false;
        m_out += "Mesure[";
        m_out += measure->m_strName;
        m_out += ']';
        return true;
    }
    case mfSurface:
        return RenderSurface();
    case mfSide:
        // The keyword in code page 1252: "Coté[+1 ou -1]".
        m_out += "Cot\xE9[+1 ou -1]";
        return true;
    default:
        return false;
    }
}

bool CProcessRenderer::RenderDistance()
{
    m_out += "Distance[";
    // The first reference may be any object outside the axis family; the second may be any kind.
    if (!RenderNextObject([](int32_t kind) { return !IsLineKind(kind); }))
        return false;
    m_out += ',';
    if (!RenderNextObject())
        return false;
    m_out += ']';
    return true;
}

bool CProcessRenderer::RenderAngle()
{
    m_out += m_pToken->m_nFunction == mfObtuseAngle ? "Angle(Obtus)[" : "Angle[";
    // With no reference left the brackets stay empty: "Angle[]".
    if (TakeReference()) {
        if (!m_pToken || m_pToken->m_nClass != tcObject)
            return false;
        // The three-point form for every kind the measuring program takes as
        // a vertex (points, middles, intersections, circles, arrows, ellipses,
        // polygons, layer points); the two-line form for the axis family.
        const bool threePoints = !IsLineKind(m_pToken->m_nKind);
        if (!RenderReference())
            return false;
        m_out += ',';
        // Examples: points A, B, C give "Angle[A,B,C]", and two axes D1, D2 give "Angle[D1,D2]".
        if (threePoints) {
            if (!RenderNextObject())
                return false;
            m_out += ',';
        }
        if (!RenderNextObject())
            return false;
    }
    m_out += ']';
    return true;
}

bool CProcessRenderer::RenderRadius()
{
    m_out += "Rayon[";
    // Only curves and ellipses are accepted here; Surface also accepts polygons.
    if (!RenderNextObject([](int32_t kind) { return kind == okCurve || kind == okEllipse; }))
        return false;
    m_out += ']';
    return true;
}

bool CProcessRenderer::RenderSurface()
{
    m_out += "Surface[";
    if (!RenderNextObject([](int32_t kind) { return kind == okCurve || kind == okEllipse || kind == okPolygon; }))
        return false;
    m_out += ']';
    return true;
}

bool CProcessRenderer::RenderReference()
{
    const int32_t kind = m_pToken->m_nKind;
    const int32_t id = m_pToken->m_nObjectId;
    if (kind == okLayerPoint) {
        // A layer point is written as its group's name with the point number in braces, e.g.
        // "G{3}"; both the group and the number come from the one stored id.
        if (!AppendName(m_scenario.m_layerLists, LayerGroupOf(id), m_out))
            return false;
        m_out += '{';
        m_out += std::to_string(LayerPointNumberOf(id));
        m_out += '}';
        return true;
    }
    bool named = false;
    // named starts false and stays false unless a visited list holds the id.
    VisitElementList(m_scenario, kind, [&](const auto& list) { named = AppendName(list, id, m_out); });
    return named;
}

CProcessRendering RenderProcess(const CScenario& scenario, const CObList<CToken>& tokens)
{
    CProcessRendering rendering;
    CProcessRenderer renderer(scenario, tokens, rendering.text);
    // Each RenderToken call moves the position forward by at least one token, so the loop ends.
    while (!renderer.AtEnd()) {
        if (!renderer.RenderToken()) {
            rendering.valid = false;
            return rendering;
        }
    }
    // Only a valid rendering gets the final ".".
    rendering.text += '.';
    return rendering;
}

CProcessRendering CheckProcess(const CScenario& scenario, const CObList<CToken>& tokens, CKalpenPrompts& prompts)
{
    CProcessRendering rendering = RenderProcess(scenario, tokens);
    // The message is shown once per call, whichever token failed.
    if (!rendering.valid)
        prompts.ShowMessage(kInvalidProcessMessage, CKalpenPrompts::iconNone);
    return rendering;
}
