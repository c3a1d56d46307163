// The arithmetic of a measure's calculation: its tokens compiled into integer
// codes, then evaluated strictly from left to right, without precedence, with
// parentheses and prefix trigonometric operators in degrees.

#include "engine/ScenarioRunner.h"

#include "engine/Geometry.h"

#include <cmath>

namespace {

// Codes of the compiled calculation.
constexpr int kEnd = 0;
constexpr int kFirstTrig = opCos;
constexpr int kLastTrig = opATan;
constexpr int kOpen = 11;
constexpr int kClose = 12;
constexpr int kFunctionBase = 200;
constexpr int kConstantBase = 400;

bool IsBinary(int code)
{
    return code >= opPlus && code <= opDivide;
}

} // namespace

// Appends one code; false when the calculation is full (the slot after the
// last code always keeps the end code).
bool CScenarioRunner::Emit(int& count, int code)
{
    if (count >= kMaxValues)
        return false;
    m_aCodes[size_t(count++)] = code;
    return true;
}

// The next code; the end code past the last slot.
int CScenarioRunner::NextCode()
{
    if (m_nCodePos + 1 >= int(m_aCodes.size()))
        return kEnd;
    return m_aCodes[size_t(++m_nCodePos)];
}

// a := a (op) the operand that follows; false when there is none or the
// divisor is 0.
bool CScenarioRunner::ApplyBinary(int code, double& a)
{
    if (!ReadOperand())
        return false;
    const double operand = m_dOperand;
    switch (code) {
    case opPlus: a = a + operand; break;
    case opMinus: a = a - operand; break;
    case opTimes: a = a * operand; break;
    default:
        if (operand == 0.0) {
            Tell(RunnerTexts::kDivisionByZero);
            return false;
        }
        a = a / operand;
        break;
    }
    return true;
}

bool CScenarioRunner::EvaluateExpression()
{
    // The values this walk stored; the calculation may use no more.
    const int stored = m_nResultCount;

    m_dOperand = 0.0;
    m_nResultCount = 0;
    m_nConstantCount = 0;
    m_aCodes.fill(kEnd);
    if (!CompileTokens())
        return false;
    if (m_nResultCount > stored)
        return false;

    m_nResultCount = 0;
    m_nConstantCount = 0;
    m_nCodePos = -1;
    if (!ReadOperand())
        return false;
    double a = m_dOperand;
    for (;;) {
        const int code = NextCode();
        if (code == kEnd) {
            m_dResult = a;
            return true;
        }
        if (!IsBinary(code) || !ApplyBinary(code, a))
            return false;
    }
}

bool CScenarioRunner::CompileTokens()
{
    if (m_pTokenList == nullptr || m_pTokenList->empty())
        return false;
    int count = 0;
    for (m_posToken = 0; m_posToken < m_pTokenList->size();) {
        m_pToken = (*m_pTokenList)[m_posToken++].get();
        if (m_pToken == nullptr)
            return false;
        switch (m_pToken->m_nClass) {
        case tcFunction:
            if (m_nResultCount >= kMaxValues || !Emit(count, kFunctionBase + m_nResultCount))
                return false;
            ++m_nResultCount;
            break;
        case tcObject:
            break; // arguments of the function before them
        case tcConstant:
            if (m_nConstantCount >= kMaxValues || !Emit(count, kConstantBase + m_nConstantCount))
                return false;
            m_aConstants[size_t(m_nConstantCount++)] = m_pToken->m_dConstant;
            break;
        case tcOperator:
            // Only the operators of the table: any other code would stand
            // for a value or a parenthesis the tokens do not hold.
            if (m_pToken->m_nOperator < opPlus || m_pToken->m_nOperator > opATan || !Emit(count, m_pToken->m_nOperator))
                return false;
            break;
        case tcParen:
            if (!Emit(count, m_pToken->m_nParen == parenOpen ? kOpen : kClose))
                return false;
            break;
        case tcSeparator:
            // What follows a separator takes no part in the value.
            if (count > 0)
                return true;
            break;
        default:
            return false;
        }
    }
    return true;
}

bool CScenarioRunner::ReadOperand()
{
    const int code = NextCode();
    if (code >= kConstantBase) {
        const int index = code - kConstantBase;
        if (index >= kMaxValues)
            return false;
        m_dOperand = m_aConstants[size_t(index)];
        return true;
    }
    if (code >= kFunctionBase) {
        const int index = code - kFunctionBase;
        if (index >= kMaxValues)
            return false;
        m_dOperand = m_aResults[size_t(index)];
        return true;
    }
    if (code >= kFirstTrig && code <= kLastTrig) {
        // A prefix operator applies to the one operand right behind it.
        if (!ReadOperand())
            return false;
        m_nTrigOperator = code;
        if (!ApplyTrigOperator(m_dOperand)) {
            Tell(RunnerTexts::kTrigonometryError);
            return false;
        }
        return true;
    }
    if (code == kOpen)
        return EvaluateParenthesis();
    return false;
}

bool CScenarioRunner::EvaluateParenthesis()
{
    if (!ReadOperand())
        return false;
    double a = m_dOperand;
    for (;;) {
        const int code = NextCode();
        if (code == kClose) {
            m_dOperand = a;
            return true;
        }
        if (!IsBinary(code) || !ApplyBinary(code, a))
            return false;
    }
}

bool CScenarioRunner::ApplyTrigOperator(double x)
{
    // Both bounds are inclusive; a NaN fails every test.
    const bool angle = x >= -360.0 && x <= 360.0;
    const bool unit = x >= -1.0 && x <= 1.0;
    switch (m_nTrigOperator) {
    case opCos:
        if (!angle)
            return false;
        m_dOperand = std::cos(x / kTrigDegreesPerRadian);
        return true;
    case opSin:
        if (!angle)
            return false;
        m_dOperand = std::sin(x / kTrigDegreesPerRadian);
        return true;
    case opTan:
        if (!angle)
            return false;
        m_dOperand = std::tan(x / kTrigDegreesPerRadian);
        return true;
    case opACos:
        if (!unit)
            return false;
        m_dOperand = std::acos(x) * kTrigDegreesPerRadian;
        return true;
    case opASin:
        if (!unit)
            return false;
        m_dOperand = std::asin(x) * kTrigDegreesPerRadian;
        return true;
    case opATan:
        m_dOperand = std::atan(x) * kTrigDegreesPerRadian;
        return true;
    default:
        return false;
    }
}
