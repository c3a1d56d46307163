#pragma once

#include "model/Element.h"

// The point at a given length in millimetres along a line.
class CArrow : public CElement {
    DECLARE_SERIAL(CArrow)
public:
    int32_t m_nLineKind = 0; // 2 to 5
    int32_t m_nLineId = 0;
    double m_dLength = 0.0;  // millimetres

    void Serialize(CArchive& ar) override;
};
