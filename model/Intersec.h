#pragma once

#include "model/Element.h"

// The intersection point of two lines.
class CIntersec : public CElement {
    DECLARE_SERIAL(CIntersec)
public:
    CElementRef m_ref1;
    CElementRef m_ref2;

    void Serialize(CArchive& ar) override;
};
