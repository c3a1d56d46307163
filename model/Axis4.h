#pragma once

#include "model/Element.h"

#include <array>

// The line through the midpoint of references 1 and 2 and the midpoint of
// references 3 and 4.
class CAxis_4 : public CElement {
    DECLARE_SERIAL(CAxis_4)
public:
    std::array<CElementRef, 4> m_refs;

    void Serialize(CArchive& ar) override;
};
