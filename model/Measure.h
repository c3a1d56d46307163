#pragma once

#include "model/Element.h"
#include "model/Token.h"
#include "platform/archive/ObList.h"

// A measure: its calculation as tokens, and the last result.
class CMeasure : public CElement {
    DECLARE_SERIAL(CMeasure)
public:
    CMeasure() { m_strName = "Default"; }

    int32_t m_nReserved = 0; // written as 0 and never used
    CObList<CToken> m_tokens;
    double m_dValue = 0.0;   // rounded to two decimals

    void Serialize(CArchive& ar) override;
};
