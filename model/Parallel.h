#pragma once

#include "model/Element.h"

// The line through a point, parallel to a line; line kinds 10 and 11 stand
// for the horizontal and the vertical axis of the image.
class CParallel : public CElement {
    DECLARE_SERIAL(CParallel)
public:
    CElementRef m_point;
    CElementRef m_line;

    void Serialize(CArchive& ar) override;
};
