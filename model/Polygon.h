#pragma once

#include "model/Element.h"
#include "model/MyPoint.h"
#include "platform/archive/ObList.h"

// A polygon whose first vertex is its start point and whose other vertices
// are clicked when the measurement is played.
class CPolygon : public CElement {
    DECLARE_SERIAL(CPolygon)
public:
    CPolygon() { m_strName = "Default"; }
    ~CPolygon() override { DeletePoints(); }

    int32_t m_nStartId = 0;
    CObList<CMyPoint> m_vertices;

    void DeletePoints() { m_vertices.clear(); }
    void Serialize(CArchive& ar) override;
};
