#pragma once

#include "platform/archive/Archive.h"

#include <cstdint>

enum ScaleMode : int32_t {
    smTwoPoints = 0,   // reference length between two points
    smCircle = 1,      // diameter of the circle through three points
};

// The scenario's own scale: a reference of known length placed on the image.
class CScale : public CObject {
    DECLARE_SERIAL(CScale)
public:
    int32_t m_nDefined = 0; // m_dValue holds a reference length
    int32_t m_nMode = smTwoPoints;
    double m_dValue = 1.0;  // millimetres
    int32_t m_nId1 = 0;     // 0: the scenario has no scale of its own
    int32_t m_nId2 = 0;
    int32_t m_nId3 = 0;     // the circle mode only

    void Serialize(CArchive& ar) override;
};
