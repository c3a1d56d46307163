// The calculation of a measure: its tokens compiled into codes and evaluated
// from left to right, with parentheses, trigonometric operators in degrees,
// the two failures it names and its refusals. The function values are stored
// by hand, as the measure functions would have stored them.

#include "engine/Calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// One token of a calculation written in the test.
struct Tok {
    // The token class, one of the tc values; the refusal cases also pass raw classes 0 and 7,
    // which Set copies unchanged into m_nClass.
    int cls;
    int code = 0;     // function, operator or parenthesis code
    double value = 0; // constant
};

// A function token alone; the tests follow a distance with two Obj tokens as its references, while
// mfSide stands with none, as in the side factor case.
Tok F(int function = mfDistance)
{
    return {tcFunction, function};
}
Tok Obj()
{
    return {tcObject, okPoint};
}
// A constant token: its code stays 0 and its value goes to m_dConstant, which the compiler copies
// into its constant table in token order.
Tok C(double v)
{
    return {tcConstant, 0, v};
}
Tok Op(int op)
{
    return {tcOperator, op};
}
Tok Open()
{
    // Any parenthesis field other than this opening code is read as closing, as the case with
    // field 7 shows.
    return {tcParen, parenOpen};
}
Tok Close()
{
    return {tcParen, parenClose};
}
Tok Sep()
{
    // Only the class is set. Once a code has been emitted, compilation stops at a separator;
    // before any code, or behind references that emitted nothing, the separator is skipped.
    return {tcSeparator};
}

// Built once and shared by every case; they compile to codes 1 to 4 for plus, minus, times and
// divide.
const Tok Plus = Op(opPlus), Minus = Op(opMinus), Times = Op(opTimes), Div = Op(opDivide);
// These compile to codes 5, 6 and 7, and the arc operators below compile to 8, 9 and 10, as the
// every-operator case traces.
const Tok Cos = Op(opCos), Sin = Op(opSin), Tan = Op(opTan);
const Tok ACos = Op(opACos), ASin = Op(opASin), ATan = Op(opATan);

using kalvor::engine::Calculation;
using Failure = Calculation::Failure;

// Stored as a function value to show that a trigonometric operator refuses it with the
// trigonometry failure.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class CalculationTest : public ::testing::Test {
protected:
    // Builds the calculation and the function values it reads, as after a
    // walk in which every function gave its value.
    void Set(const std::vector<Tok>& tokens, const std::vector<double>& results = {})
    {
        // Each case of a loop reuses the fixture, so the list of the previous case is emptied
        // first; otherwise its tokens would stay ahead of the new ones.
        list.clear();
        for (const Tok& t : tokens) {
            auto token = std::make_unique<CToken>();
            token->m_nClass = t.cls;
            // Only the field that matches the class is written, and an object token also gets id
            // 1.
            if (t.cls == tcFunction)
                token->m_nFunction = t.code;
            else if (t.cls == tcObject)
                token->m_nKind = t.code, token->m_nObjectId = 1;
            else if (t.cls == tcOperator)
                token->m_nOperator = t.code;
            else if (t.cls == tcParen)
                token->m_nParen = t.code;
            // Written for every class, so only constants carry a value other than 0.
            token->m_dConstant = t.value;
            list.AddTail(std::move(token));
        }
        // Old values are cleared, then the new ones are stored in the order the functions appear:
        // the first function compiles to code 200 and reads results[0], the second compiles to 201
        // and reads results[1].
        calculation.ClearResults();
        for (double value : results)
            ASSERT_TRUE(calculation.StoreResult(value));
    }

    // Compiles the list and evaluates it in one call; CompilationStaysWithinItsTables calls
    // Compile alone.
    bool Evaluate() { return calculation.Evaluate(list); }

    // An evaluation that gives 7, a result the failures must leave as it is.
    void GiveSeven()
    {
        // A list of its own, so the fixture's list stays as Set built it for the evaluation under
        // test.
        CObList<CToken> seven;
        auto token = std::make_unique<CToken>();
        token->m_nClass = tcConstant;
        token->m_dConstant = 7.0;
        seven.AddTail(std::move(token));
        ASSERT_TRUE(calculation.Evaluate(seven));
        // Each failing case then checks that the result is still 7, showing that a failed
        // evaluation writes no result.
        ASSERT_EQ(calculation.Result(), 7.0);
    }

    // Only the codes before the first end code 0 are returned, so cases compare just what was
    // compiled.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (int code : calculation.Codes()) {
            if (code == 0)
                break;
            codes.push_back(code);
        }
        return codes;
    }

    // One calculation serves every case of a loop: Set clears its stored values, and GiveSeven
    // sets its result to 7 between cases.
    Calculation calculation;
    // AddTail takes each token as a unique_ptr, so the list holds the tokens that Set built.
    CObList<CToken> list;
};

// ---- Compilation -----------------------------------------------------------

struct CompileCase {
    const char* name;
    std::vector<Tok> tokens;
    std::vector<double> results;
    // The expected codes: 1 to 10 are operators, 11 and 12 are parentheses, 200 plus n is the nth
    // function value and 400 plus n is the nth constant.
    std::vector<int> codes;
    // The expected constant table in order; equal constants keep separate slots, as the five
    // constants 0, 1, 1, 1, 1 show.
    std::vector<double> constants;
};

// For ( 2.5 + distance ) x 2 the codes are 11 open, 400 for 2.5, 1 plus, 200 the distance, 12
// close, 3 times and 401 for 2; the references add no code.
TEST_F(CalculationTest, CompilesTokensIntoCodes)
{
    const std::vector<CompileCase> cases = {
        {"one function with its two references", {F(), Obj(), Obj()}, {4.0}, {200}, {}},
        {"two functions added", {F(), Obj(), Obj(), Plus, F(), Obj(), Obj()}, {1, 2}, {200, 1, 201}, {}},
        {"parentheses, constants and a function",
         {Open(), C(2.5), Plus, F(), Obj(), Obj(), Close(), Times, C(2)},
         {10.0},
         {11, 400, 1, 200, 12, 3, 401},
         {2.5, 2.0}},
        {"every operator code copied",
         {Tan, ACos, Cos, ASin, Sin, ATan, C(0), Plus, C(1), Minus, C(1), Times, C(1), Div, C(1)},
         {},
         {7, 8, 5, 9, 6, 10, 400, 1, 401, 2, 402, 3, 403, 4, 404},
         {0, 1, 1, 1, 1}},
        {"a parenthesis field other than 1 closes", {Open(), C(1), Tok{tcParen, 7}}, {}, {11, 400, 12}, {1}},
        {"a separator before any code is skipped", {Sep(), F(), Obj(), Obj()}, {3}, {200}, {}},
        {"a separator behind references only is skipped", {Obj(), Sep(), C(1)}, {}, {400}, {1}},
        {"a separator ends the calculation", {F(), Obj(), Obj(), Sep(), Plus, F(), Obj(), Obj()}, {1, 2}, {200}, {}},
        {"references standing alone emit nothing", {Obj(), C(7), Obj()}, {}, {400}, {7}},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.tokens, c.results);
        ASSERT_TRUE(Evaluate());
        EXPECT_EQ(Codes(), c.codes);
        // The count is checked as well as the values, so an extra constant beyond those expected
        // also fails.
        EXPECT_EQ(calculation.CompiledConstantCount(), int(c.constants.size()));
        for (size_t i = 0; i < c.constants.size(); ++i)
            EXPECT_EQ(calculation.Constants()[i], c.constants[i]) << "constant " << i;
        EXPECT_EQ(calculation.LastFailure(), Failure::none);
    }
}

// These lists are refused: Evaluate returns false, names no failure and leaves the previous result
// at 7.
TEST_F(CalculationTest, RefusesTokensItCannotCompile)
{
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
    };
    // Operator codes 0, 11, 401 and 205 are refused because they would be read as the end code, an
    // opening parenthesis, a constant and a function value.
    const std::vector<Case> cases = {
        {"an empty calculation", {}},
        {"a token of class 0", {C(1), Tok{0}}},
        {"a token of class 7", {Tok{7}, C(1)}},
        {"an operator code 0, which would end the codes", {C(1), Op(0), C(2)}},
        {"an operator code 11, which would open a group", {Op(11), C(1), Close()}},
        {"an operator code standing for a constant", {Op(401), Plus, C(1)}},
        {"an operator code standing for a function value", {C(1), Plus, Op(205)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.tokens);
        // Called after Set, so the 7 comes from the same calculation whose refusal is checked.
        GiveSeven();
        EXPECT_FALSE(Evaluate());
        EXPECT_EQ(calculation.Result(), 7.0);
        EXPECT_EQ(calculation.LastFailure(), Failure::none);
    }
}

TEST_F(CalculationTest, NullTokenFails)
{
    Set({C(1)});
    // Appended after Set built the list, so the null token follows a valid constant.
    list.push_back(nullptr);
    EXPECT_FALSE(Evaluate());
}

// A hundred codes fit, with the end code after them; one more is refused.
TEST_F(CalculationTest, CalculationOfAHundredCodes)
{
    // Cos and C(0) give 2 codes, and each of the 49 pairs of Plus and C(1) gives 2 more: 2 + 98 =
    // 100 codes.
    std::vector<Tok> tokens = {Cos, C(0)};
    for (int i = 0; i < 49; ++i) {
        tokens.push_back(Plus);
        tokens.push_back(C(1));
    }
    Set(tokens);
    ASSERT_TRUE(Evaluate());
    EXPECT_EQ(Codes().size(), 100u);
    EXPECT_EQ(calculation.Result(), 50.0); // cos 0 = 1, then 49 ones

    // One more Cos in front makes 101 codes, one past the limit, so the whole evaluation is
    // refused and the result stays 7.
    tokens.insert(tokens.begin(), Cos);
    Set(tokens);
    GiveSeven();
    EXPECT_FALSE(Evaluate());
    EXPECT_EQ(calculation.Result(), 7.0);
}

// Compilation alone, on calculations at the bounds of its tables.
TEST_F(CalculationTest, CompilationStaysWithinItsTables)
{
    // n copies of one token; each C(1), each F(mfSide) and each Open takes one slot of its table.
    auto repeated = [](Tok t, int n) { return std::vector<Tok>(size_t(n), t); };
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
        bool compiles;
    };
    const std::vector<Case> cases = {
        {"100 constants", repeated(C(1), 100), true},
        {"101 constants", repeated(C(1), 101), false},
        {"100 functions", repeated(F(mfSide), 100), true},
        {"101 functions", repeated(F(mfSide), 101), false},
        {"100 parentheses", repeated(Open(), 100), true},
        {"101 parentheses", repeated(Open(), 101), false},
        {"101 constants behind a separator",
         [&] {
             // The separator ends compilation after the first constant, so the 101 constants
             // behind it never reach the table.
             std::vector<Tok> t = {C(1), Sep()};
             for (const Tok& c : repeated(C(1), 101))
                 t.push_back(c);
             return t;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.tokens);
        // Compiles without evaluating; unclosed groups and bare function values still compile
        // here, so only the table bounds decide.
        EXPECT_EQ(calculation.Compile(list), c.compiles);
        // Even on refusal the counts stay within kMaxValues, and the slot at kMaxValues keeps the
        // end code 0.
        EXPECT_LE(calculation.CompiledFunctionCount(), Calculation::kMaxValues);
        EXPECT_LE(calculation.CompiledConstantCount(), Calculation::kMaxValues);
        EXPECT_EQ(calculation.Codes()[size_t(Calculation::kMaxValues)], 0);
    }
}

// ---- Values ------------------------------------------------------------------

struct ValueCase {
    const char* name;
    std::vector<Tok> tokens;
    std::vector<double> results;
    double expected;
};

// Binary operators have no precedence: 2 + 3 x 4 is (2 + 3) x 4 = 20. A trigonometric operator
// takes only the operand right after it, which may be a constant, a function value or a group.
TEST_F(CalculationTest, EvaluatesFromLeftToRight)
{
    // Trigonometric values computed apart with 57.29578 degrees per radian.
    const std::vector<ValueCase> cases = {
        {"a function value alone", {F(), Obj(), Obj()}, {12.345}, 12.345},
        {"the sum of two functions", {F(), Obj(), Obj(), Plus, F(), Obj(), Obj()}, {1.25, 2.5}, 3.75},
        {"( 2.5 + distance ) x 2 with a distance of 10",
         {Open(), C(2.5), Plus, F(), Obj(), Obj(), Close(), Times, C(2)},
         {10.0},
         25.0},
        {"2 + 3 x 4 without precedence", {C(2), Plus, C(3), Times, C(4)}, {}, 20.0},
        {"2 + ( 3 x 4 )", {C(2), Plus, Open(), C(3), Times, C(4), Close()}, {}, 14.0},
        {"10 / 4 / 5", {C(10), Div, C(4), Div, C(5)}, {}, 0.5},
        {"7 - 10", {C(7), Minus, C(10)}, {}, -3.0},
        {"a negative constant", {C(-3), Times, C(2)}, {}, -6.0},
        {"nested groups",
         {Open(), Open(), C(1), Plus, C(2), Close(), Times, Open(), C(3), Minus, C(5), Close(), Close(), Div, C(2)},
         {},
         -3.0},
        {"a group alone", {Open(), C(4), Close()}, {}, 4.0},
        {"a group as the first and the second operand", {Open(), C(1), Close(), Plus, Open(), C(2), Close()}, {}, 3.0},
        {"Cos 60 x 2: the cosine of 60 only", {Cos, C(60), Times, C(2)}, {}, 1.0000000154142414},
        {"Cos ( 30 + 30 )", {Cos, Open(), C(30), Plus, C(30), Close()}, {}, 0.5000000077071207},
        {"Cos of the sine of 30", {Cos, Sin, C(30)}, {}, 0.9999619230654054},
        {"Sin -30", {Sin, C(-30)}, {}, -0.49999999614643964},
        {"Cos 360, the bound included", {Cos, C(360)}, {}, 0.9999999999999986},
        {"Tan -360, the bound included", {Tan, C(-360)}, {}, 5.3396498134864245e-08},
        {"Tan 90 is large and finite", {Tan, C(90)}, {}, 74911279.57300028},
        {"ASin 1 is not quite 90", {ASin, C(1)}, {}, 90.0000007648485},
        {"ACos -1, the bound included", {ACos, C(-1)}, {}, 180.000001529697},
        {"ACos 0.5", {ACos, C(0.5)}, {}, 60.00000050989901},
        {"ATan has no bound", {ATan, C(1e6)}, {}, 89.9999434690685},
        {"ATan of a function value", {ATan, F(), Obj(), Obj()}, {-1.0}, -45.00000038242425},
        {"a trigonometric operator after a binary one", {C(1), Plus, Cos, C(60)}, {}, 1.5000000077071207},
        {"a divisor however small divides", {C(1), Div, C(1e-300)}, {}, 1e300},
        {"a function, a separator and a second function", {F(), Obj(), Obj(), Sep(), F(), Obj(), Obj()}, {5, 8}, 5.0},
        {"a separator first", {Sep(), C(3), Plus, C(4)}, {}, 7.0},
        {"the side factor times a distance", {F(mfSide), Times, F(), Obj(), Obj()}, {-1.0, 42.5}, -42.5},
    };
    // The bounds are inclusive: Cos, Sin and Tan accept 360 and -360, ACos and ASin accept -1 and
    // 1, and ATan accepts any value.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.tokens, c.results);
        ASSERT_TRUE(Evaluate());
        // EXPECT_DOUBLE_EQ allows up to four units in the last place, enough for the computed
        // degree conversions.
        EXPECT_DOUBLE_EQ(calculation.Result(), c.expected);
        EXPECT_EQ(calculation.LastFailure(), Failure::none);
    }
}

// ---- Failures ----------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<Tok> tokens;
    std::vector<double> results;
    Failure failure; // what the user is told of it, besides the calculation error
};

// Division by zero and out-of-range or NaN operands name their failure, while malformed lists fail
// with none named; every case must leave the previous result at 7.
TEST_F(CalculationTest, FailuresAndWhatTheyName)
{
    // Minus zero compares equal to 0, so it too names division by zero, while a divisor of 1e-300
    // in the value cases divides.
    const std::vector<FailureCase> cases = {
        {"division by 0", {C(1), Div, C(0)}, {}, Failure::divisionByZero},
        {"division by minus 0", {C(1), Div, C(-0.0)}, {}, Failure::divisionByZero},
        {"division by a group equal to 0",
         {C(1), Div, Open(), C(2), Minus, C(2), Close()},
         {},
         Failure::divisionByZero},
        {"division by 0 inside a group", {Open(), C(1), Div, C(0), Close()}, {}, Failure::divisionByZero},
        {"division by a function value of 0", {C(3), Div, F(), Obj(), Obj()}, {0.0}, Failure::divisionByZero},
        {"Cos 360.5", {Cos, C(360.5)}, {}, Failure::trigonometry},
        {"Sin -360.5", {Sin, C(-360.5)}, {}, Failure::trigonometry},
        {"Tan 400", {Tan, C(400)}, {}, Failure::trigonometry},
        {"ACos 1.5", {ACos, C(1.5)}, {}, Failure::trigonometry},
        {"ASin -1.0001", {ASin, C(-1.0001)}, {}, Failure::trigonometry},
        {"Cos of a NaN", {Cos, F(), Obj(), Obj()}, {kNaN}, Failure::trigonometry},
        {"ACos of a NaN", {ACos, F(), Obj(), Obj()}, {kNaN}, Failure::trigonometry},
        {"the inner operator fails", {Cos, ACos, C(2)}, {}, Failure::trigonometry},
        {"the outer operator fails", {ACos, ATan, C(1)}, {}, Failure::trigonometry}, // ACos 45
        {"an unclosed group", {Open(), C(1), Plus, C(2)}, {}, Failure::none},
        {"a stray closing parenthesis", {C(1), Plus, C(2), Close()}, {}, Failure::none},
        {"a closing parenthesis first", {Close(), C(1)}, {}, Failure::none},
        {"an empty group", {Open(), Close()}, {}, Failure::none},
        {"a function value followed by Cos", {F(), Obj(), Obj(), Cos, C(3)}, {2.0}, Failure::none},
        {"two values without an operator", {C(1), C(2)}, {}, Failure::none},
        {"an opening parenthesis where an operator is expected", {C(1), Open(), C(2), Close()}, {}, Failure::none},
        {"a binary operator first: no unary minus", {Minus, C(1)}, {}, Failure::none},
        {"the end where an operand is expected", {C(1), Plus}, {}, Failure::none},
        {"the end inside a group", {C(1), Plus, Open()}, {}, Failure::none},
        {"a trigonometric operator without operand", {C(1), Plus, Sin}, {}, Failure::none},
        {"a separator alone", {Sep()}, {}, Failure::none},
        {"references alone", {Obj(), Obj()}, {}, Failure::none},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.tokens, c.results);
        // Runs after Set, so the stored function values are in place when the failing evaluation
        // runs.
        GiveSeven();
        EXPECT_FALSE(Evaluate());
        EXPECT_EQ(calculation.Result(), 7.0);
        EXPECT_EQ(calculation.LastFailure(), c.failure);
    }
}

// Each operator applies to what the one behind it gives: the cosine of 0 is
// 1, whose arc cosine is 0.
TEST_F(CalculationTest, NestedOperatorsApplyInnermostFirst)
{
    // The result is exact: cos of 0 degrees is 1 whatever the degree factor, and the arc cosine of
    // 1 is 0.
    Set({ACos, Cos, C(0)});
    ASSERT_TRUE(Evaluate());
    EXPECT_DOUBLE_EQ(calculation.Result(), 0.0);
}

// The calculation reads only the function values of the walk that preceded
// it: a function beyond them has no value here.
TEST_F(CalculationTest, FunctionValueNotStoredByTheWalkIsRefused)
{
    Set({F(), Obj(), Obj(), Plus, F(), Obj(), Obj()}, {1.0}); // the walk stopped before the second function
    GiveSeven();
    // The second function compiles to code 201, which has no stored value, so evaluation fails
    // without naming a failure.
    EXPECT_FALSE(Evaluate());
    EXPECT_EQ(calculation.Result(), 7.0);
    EXPECT_EQ(calculation.LastFailure(), Failure::none);
}

} // namespace
