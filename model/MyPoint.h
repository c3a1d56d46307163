#pragma once

#include "model/Element.h"

// A named point placed by the user; also a vertex of an ellipse or a polygon,
// and a significant point of a layer.
class CMyPoint : public CElement {
    DECLARE_SERIAL(CMyPoint)
public:
    CPoint m_pt;

    void CopyFrom(const CMyPoint& source);
    void Serialize(CArchive& ar) override;
};
