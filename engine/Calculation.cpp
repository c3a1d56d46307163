// The arithmetic of a measure's calculation: its tokens compiled into integer
// codes, then evaluated strictly from left to right, without precedence, with
// parentheses and prefix trigonometric operators in degrees.

#include "engine/Calculation.h"

#include "engine/Geometry.h"

#include <cmath>

namespace kalvor::engine {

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

// The trigonometric operator applied to x, in degrees; false when x is out
// of the operator's range (both bounds inclusive; a NaN fails every test).
bool ApplyTrigOperator(int code, double x, double& value)
{
    const bool angle = x >= -360.0 && x <= 360.0;
    const bool unit = x >= -1.0 && x <= 1.0;
    switch (code) {
    case opCos:
        if (!angle)
            return false;
        value = std::cos(x / kTrigDegreesPerRadian);
        return true;
    case opSin:
        if (!angle)
            return false;
        value = std::sin(x / kTrigDegreesPerRadian);
        return true;
    case opTan:
        if (!angle)
            return false;
        value = std::tan(x / kTrigDegreesPerRadian);
        return true;
    case opACos:
        if (!unit)
            return false;
        value = std::acos(x) * kTrigDegreesPerRadian;
        return true;
    case opASin:
        if (!unit)
            return false;
        value = std::asin(x) * kTrigDegreesPerRadian;
        return true;
    case opATan:
        value = std::atan(x) * kTrigDegreesPerRadian;
        return true;
    default:
        return false;
    }
}

} // namespace

bool Calculation::StoreResult(double value)
{
    if (m_resultCount < 0 || m_resultCount >= kMaxValues)
        return false;
    m_results[size_t(m_resultCount)] = value;
    ++m_resultCount;
    return true;
}

// Appends one code; false when the calculation is full (the slot after the
// last code always keeps the end code).
bool Calculation::Emit(int& count, int code)
{
    if (count >= kMaxValues)
        return false;
    m_codes[size_t(count++)] = code;
    return true;
}

// The next code; the end code past the last slot.
int Calculation::NextCode()
{
    if (m_codePos + 1 >= int(m_codes.size()))
        return kEnd;
    return m_codes[size_t(++m_codePos)];
}

// a := a (op) the operand that follows; false when there is none or the
// divisor is 0.
bool Calculation::ApplyBinary(int code, double& a)
{
    double operand = 0.0;
    if (!ReadOperand(operand))
        return false;
    switch (code) {
    case opPlus:
        a = a + operand;
        break;
    case opMinus:
        a = a - operand;
        break;
    case opTimes:
        a = a * operand;
        break;
    default:
        if (operand == 0.0) {
            m_failure = Failure::divisionByZero;
            return false;
        }
        a = a / operand;
        break;
    }
    return true;
}

bool Calculation::Evaluate(const CObList<CToken>& tokens)
{
    m_failure = Failure::none;
    if (!Compile(tokens))
        return false;
    // The calculation may use only the values this walk stored.
    if (m_compiledFunctions > m_resultCount)
        return false;

    m_codePos = -1;
    double value = 0.0;
    if (!EvaluateUntil(kEnd, value))
        return false;
    m_result = value;
    return true;
}

bool Calculation::Compile(const CObList<CToken>& tokens)
{
    m_compiledFunctions = 0;
    m_constantCount = 0;
    m_codes.fill(kEnd);
    if (tokens.empty())
        return false;
    int count = 0;
    for (const auto& entry : tokens) {
        const CToken* token = entry.get();
        if (token == nullptr)
            return false;
        switch (token->m_nClass) {
        case tcFunction:
            if (m_compiledFunctions >= kMaxValues || !Emit(count, kFunctionBase + m_compiledFunctions))
                return false;
            ++m_compiledFunctions;
            break;
        case tcObject:
            break; // arguments of the function before them
        case tcConstant:
            if (m_constantCount >= kMaxValues || !Emit(count, kConstantBase + m_constantCount))
                return false;
            m_constants[size_t(m_constantCount++)] = token->m_dConstant;
            break;
        case tcOperator:
            // Only the operators of the table: any other code would stand
            // for a value or a parenthesis the tokens do not hold.
            if (token->m_nOperator < opPlus || token->m_nOperator > opATan || !Emit(count, token->m_nOperator))
                return false;
            break;
        case tcParen:
            if (!Emit(count, token->m_nParen == parenOpen ? kOpen : kClose))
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

bool Calculation::ReadOperand(double& operand)
{
    const int code = NextCode();
    if (code >= kConstantBase) {
        const int index = code - kConstantBase;
        if (index >= kMaxValues)
            return false;
        operand = m_constants[size_t(index)];
        return true;
    }
    if (code >= kFunctionBase) {
        const int index = code - kFunctionBase;
        if (index >= kMaxValues)
            return false;
        operand = m_results[size_t(index)];
        return true;
    }
    if (code >= kFirstTrig && code <= kLastTrig) {
        // A prefix operator applies to the one operand right behind it.
        double x = 0.0;
        if (!ReadOperand(x))
            return false;
        if (!ApplyTrigOperator(code, x, operand)) {
            m_failure = Failure::trigonometry;
            return false;
        }
        return true;
    }
    if (code == kOpen)
        return EvaluateUntil(kClose, operand);
    return false;
}

// An operand, then binary operators each with the operand that follows,
// up to `endCode` (the end of the codes, or a closing parenthesis); false
// at any other code.
bool Calculation::EvaluateUntil(int endCode, double& value)
{
    double a = 0.0;
    if (!ReadOperand(a))
        return false;
    for (;;) {
        const int code = NextCode();
        if (code == endCode) {
            value = a;
            return true;
        }
        if (!IsBinary(code) || !ApplyBinary(code, a))
            return false;
    }
}

} // namespace kalvor::engine
