/*
 * Checks CToken's stored record, the keyword and operator text tables with their null results for
 * codes outside them, and how a group and a point number pack into one layer point id.
 */
#include "model/Token.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

using namespace testbytes;

TEST(Token, RecordIsThe32BytesInMemberOrder)
{
    CToken token;
    token.m_nClass = tcFunction;
    token.m_nFunction = mfMeasure;
    token.m_nObjectId = 4; // the included measure; the kind stays 0
    token.m_nParen = 2;
    token.m_dConstant = -1.5;
    CArchive ar;
    token.Serialize(ar);
    // Six 4-byte ints and an 8-byte double make the 32 bytes; object id 4 and paren 2 land in the
    // fourth and sixth ints, and the unset members stay 0.
    EXPECT_EQ(ar.Buffer(), Concat({Int(1), Int(5), Int(0), Int(4), Int(0), Int(2), Double(-1.5)}));
}

TEST(Token, CodeTables)
{
    EXPECT_STREQ(MeasureFunctionKeyword(mfDistance), "Distance[");
    EXPECT_STREQ(MeasureFunctionKeyword(mfObtuseAngle), "Angle(Obtus)[");
    EXPECT_STREQ(MeasureFunctionKeyword(mfSide), "Cot\xE9[+1 ou -1]");
    EXPECT_EQ(MeasureFunctionKeyword(0), nullptr);
    EXPECT_EQ(MeasureFunctionKeyword(8), nullptr);
    EXPECT_STREQ(OperatorText(opTimes), " x ");
    EXPECT_STREQ(OperatorText(opATan), "ATan");
    EXPECT_EQ(OperatorText(11), nullptr);
}

TEST(Token, LayerPointIdsPackGroupAndPoint)
{
    EXPECT_EQ(LayerPointId(2, 3), 770);
    EXPECT_EQ(LayerGroupOf(770), 2);
    EXPECT_EQ(LayerPointNumberOf(770), 3);
}
