#pragma once

#include "model/Element.h"

#include <array>

enum CircleMode : int32_t {
    cmThreePoints = 0, // through references 1 to 3
    cmCentre = 1,      // around the centre reference, through reference 1
};

// A circle.
class CMyCurve : public CElement {
    DECLARE_SERIAL(CMyCurve)
public:
    int32_t m_nMode = 0;
    std::array<CElementRef, 3> m_refs;
    CElementRef m_centre;

    void Serialize(CArchive& ar) override;
};
