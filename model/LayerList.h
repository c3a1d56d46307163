#pragma once

#include "model/Element.h"

#include <string>
#include <vector>

// A group of layer files shown on an anchor point, one file at a time.
class CLayerList : public CElement {
    DECLARE_SERIAL(CLayerList)
public:
    int32_t m_nFiles = 0;
    int32_t m_nSelected = 1;  // 1-based number of the file shown
    double m_dRotation = 0.0; // degrees
    int32_t m_nMirror = 0;
    int32_t m_nAnchorId = 0;
    int32_t m_nPoints = 1;    // significant points per layer
    int32_t m_nColour = 1;    // 1 white, 2 pink, 3 yellow, 4 blue-green, 5 black
    std::vector<std::string> m_files; // file names in the "Calques" folder

    // Every field of the source, header included, and a copy of its file
    // names in the same order.
    void CopyFrom(const CLayerList& source);
    void Serialize(CArchive& ar) override;
};
