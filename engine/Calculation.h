#pragma once
// The arithmetic of a measure's calculation. The measure functions store
// their values during the walk of the measure's tokens; the tokens are then
// compiled into integer codes and evaluated strictly from left to right,
// without precedence, with parentheses and prefix trigonometric operators in
// degrees.

#include "model/Token.h"
#include "platform/archive/ObList.h"

#include <array>
#include <cstddef>
#include <span>

namespace kalvor::engine {

class Calculation {
public:
    // Function values, constants and codes one calculation holds.
    static constexpr int kMaxValues = 100;

    // Why the last evaluation failed, where the user is told.
    enum class Failure { none, divisionByZero, trigonometry };

    // A new walk begins: the function values are forgotten.
    void ClearResults() { m_resultCount = 0; }
    // Stores the value of the next function; false when the table is full.
    bool StoreResult(double value);
    // The function values stored since the walk began.
    int ResultCount() const { return m_resultCount; }
    std::span<const double> Results() const { return {m_results.data(), size_t(m_resultCount)}; }

    // Compiles the tokens and evaluates them with the function values
    // stored. False, with the result unchanged, when the tokens are
    // malformed, use a function value the walk did not store, divide by 0
    // or give a trigonometric operator a value out of its range; the last
    // two are named by LastFailure().
    bool Evaluate(const CObList<CToken>& tokens);
    // The value of the last evaluation that succeeded.
    double Result() const { return m_result; }
    Failure LastFailure() const { return m_failure; }

    // Compilation alone: the codes and constants of the tokens, up to a
    // separator that follows a code; false when the tokens are malformed or
    // more than the tables hold.
    bool Compile(const CObList<CToken>& tokens);
    // What the last compilation gave: its codes, ended by 0 (the slot after
    // the last always holds it), and the constants its codes name.
    const std::array<int, kMaxValues + 1>& Codes() const { return m_codes; }
    const std::array<double, kMaxValues>& Constants() const { return m_constants; }
    // The function values the last compilation names.
    int CompiledFunctionCount() const { return m_compiledFunctions; }
    int CompiledConstantCount() const { return m_constantCount; }

private:
    bool Emit(int& count, int code);
    int NextCode();
    bool ReadOperand(double& operand);
    bool EvaluateUntil(int endCode, double& value);
    bool ApplyBinary(int code, double& a);

    std::array<double, kMaxValues> m_results{};
    int m_resultCount = 0;
    std::array<double, kMaxValues> m_constants{};
    int m_constantCount = 0;
    int m_compiledFunctions = 0;
    std::array<int, kMaxValues + 1> m_codes{};
    int m_codePos = -1;
    double m_result = 0.0;
    Failure m_failure = Failure::none;
};

} // namespace kalvor::engine
