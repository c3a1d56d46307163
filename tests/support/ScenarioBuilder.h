#pragma once
// Tests (and the fuzz corpus): scenarios built element by element: an
// element of a list with its id, name and description, a point placed or
// not, and a measure whose calculation is written as a list of tokens.

#include "model/Scenario.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testscenario {

// Appends to the list a new element with that id, name and description.
template <class T>
T* Add(CObList<T>& list, int32_t id, const std::string& name = " ", const std::string& text = " ")
{
    auto element = std::make_unique<T>();
    element->m_nId = id;
    element->m_strName = name;
    element->m_strText = text;
    return list.AddTail(std::move(element));
}

// A point of the scenario at that position, placed or not.
inline CMyPoint* AddPoint(CScenario& scenario, int32_t id, CPoint at, bool placed, const std::string& name = " ")
{
    CMyPoint* point = Add(scenario.m_points, id, name);
    point->m_pt = at;
    point->m_nState = placed ? stateDone : stateNone;
    return point;
}

// One token of a calculation: its class, its code (function, object kind,
// operator or parenthesis), the object it names and its constant.
struct Tok {
    int32_t cls = tcConstant;
    int32_t code = 0;
    int32_t id = 0;
    double value = 0.0;
};

inline Tok Fn(int32_t function, int32_t id = 0)
{
    return {tcFunction, function, id};
}
inline Tok Obj(int32_t kind, int32_t id)
{
    return {tcObject, kind, id};
}
inline Tok Pt(int32_t id)
{
    return Obj(okPoint, id);
}
inline Tok C(double value)
{
    return {tcConstant, 0, 0, value};
}
inline Tok Op(int32_t op)
{
    return {tcOperator, op};
}
inline Tok Paren(int32_t paren)
{
    return {tcParen, paren};
}
inline Tok Sep()
{
    return {tcSeparator};
}

inline std::unique_ptr<CToken> MakeToken(const Tok& t)
{
    auto token = std::make_unique<CToken>();
    token->m_nClass = t.cls;
    token->m_nFunction = t.cls == tcFunction ? t.code : 0;
    token->m_nKind = t.cls == tcObject ? t.code : 0;
    token->m_nOperator = t.cls == tcOperator ? t.code : 0;
    token->m_nParen = t.cls == tcParen ? t.code : 0;
    token->m_nObjectId = t.id;
    token->m_dConstant = t.value;
    return token;
}

// Replaces a measure's calculation.
inline void SetTokens(CMeasure& measure, const std::vector<Tok>& tokens)
{
    measure.m_tokens.clear();
    for (const Tok& t : tokens)
        measure.m_tokens.AddTail(MakeToken(t));
}

inline CMeasure* AddMeasure(CScenario& scenario, int32_t id, const std::vector<Tok>& tokens,
                            const std::string& name = " ")
{
    CMeasure* measure = Add(scenario.m_measures, id, name);
    SetTokens(*measure, tokens);
    return measure;
}

} // namespace testscenario
