/*
 * Gives the code tables of calculation tokens their text and moves a token's fields through the
 * archive. Keyword and operator codes start at 1, so each table's entry i holds code i + 1.
 */
#include "model/Token.h"

IMPLEMENT_SERIAL(CToken, 1);

void CToken::Serialize(CArchive& ar)
{
    // The fields go in this fixed order for both storing and loading. Reordering them would
    // misread every file already written with schema 1.
    ar.Exchange(m_nClass, m_nFunction, m_nKind, m_nObjectId, m_nOperator, m_nParen, m_dConstant);
}

const char* MeasureFunctionKeyword(int32_t function)
{
    static const char* const keywords[kFunctionCount] = {
        "Distance[", "Angle[", "Angle(Obtus)[", "Rayon[", "Mesure[", "Surface[", "Cot\xE9[+1 ou -1]",
    };
    // Function 1 gives keywords[0], "Distance[". Codes 0 and 8 fall outside the table and give
    // nullptr, so callers must check the result.
    return function >= 1 && function <= kFunctionCount ? keywords[function - 1] : nullptr;
}

const char* OperatorText(int32_t op)
{
    static const char* const texts[kOperatorCount] = {
        " + ", " - ", " x ", " / ", "Cos", "Sin", "Tan", "ACos", "ASin", "ATan",
    };
    return op >= 1 && op <= kOperatorCount ? texts[op - 1] : nullptr;
}
