#pragma once

#include "model/Element.h"

// The line through two point-like elements.
class CAxis_2 : public CElement {
    DECLARE_SERIAL(CAxis_2)
public:
    CElementRef m_ref1;
    CElementRef m_ref2;

    void Serialize(CArchive& ar) override;
};
