#pragma once

#include "model/Element.h"

// The line through a point, perpendicular to a line (kind 12: the axis of an ellipse).
class CPerpend : public CElement {
    DECLARE_SERIAL(CPerpend)
public:
    CElementRef m_point;
    CElementRef m_line;

    void Serialize(CArchive& ar) override;
};
