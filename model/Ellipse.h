#pragma once

#include "model/Element.h"
#include "model/MyPoint.h"
#include "platform/archive/ObList.h"

#include <array>

enum EllipseMode : int32_t {
    emFivePoints = 0, // through references 1 to 5
    emFitted = 1,     // fitted to the start point and the vertices clicked after it
};

// An ellipse, with the centre, semi-axes and angle of its last fit.
class CEllipse : public CElement {
    DECLARE_SERIAL(CEllipse)
public:
    CEllipse() { m_strName = "Default"; }
    ~CEllipse() override { DeletePoints(); }

    int32_t m_nMode = emFitted;
    int32_t m_nStartId = 0;
    CObList<CMyPoint> m_vertices;
    std::array<CElementRef, 5> m_refs;
    double m_dCx = 0.0, m_dCy = 0.0; // centre, image pixels
    double m_dA = 0.0, m_dB = 0.0;   // semi-axes, pixels
    double m_dAngle = 0.0;           // radians

    void DeletePoints() { m_vertices.clear(); }
    void Serialize(CArchive& ar) override;
};
