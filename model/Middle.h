#pragma once

#include "model/Element.h"

// The midpoint of two point-like elements.
class CMiddle : public CElement {
    DECLARE_SERIAL(CMiddle)
public:
    CElementRef m_ref1;
    CElementRef m_ref2;

    void Serialize(CArchive& ar) override;
};
