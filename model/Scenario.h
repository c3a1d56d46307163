#pragma once
// A measuring scenario: its name and description, thirteen ordered lists of
// elements and its own scale. Its serialisation is the whole .sce file, and
// the end of every .kvr file.

#include "model/Arrow.h"
#include "model/Axis2.h"
#include "model/Axis4.h"
#include "model/Ellipse.h"
#include "model/Intersec.h"
#include "model/LayerList.h"
#include "model/Measure.h"
#include "model/Middle.h"
#include "model/MyCurve.h"
#include "model/MyPoint.h"
#include "model/Parallel.h"
#include "model/Perpend.h"
#include "model/Polygon.h"
#include "model/Scale.h"
#include "platform/archive/ObList.h"

#include <string>

// The format generations of scenario data, oldest first.
enum ScenarioFormat {
    sfUntagged, // nine lists, a 20-byte scale
    sfV40,      // "## V4.0 ##": eleven lists
    sfV50,      // "## V5.0 ##": twelve lists
    sfV60,      // "## V6.0 ##": all thirteen, the one written
};

class CScenario : public CObject {
    DECLARE_SERIAL(CScenario)
public:
    static constexpr const char* kTagV60 = "## V6.0 ##";
    static constexpr const char* kTagV50 = "## V5.0 ##";
    static constexpr const char* kTagV40 = "## V4.0 ##";

    CScenario() = default;
    ~CScenario() override { DeleteAll(); }
    CScenario(const CScenario&) = delete;
    CScenario& operator=(const CScenario&) = delete;

    std::string m_strTag = kTagV60;
    std::string m_strName = "Default";
    std::string m_strText = " ";
    CObList<CMeasure> m_measures;
    CObList<CMyPoint> m_points;
    CObList<CAxis_2> m_axes2;
    CObList<CAxis_4> m_axes4;
    CObList<CArrow> m_arrows;
    CObList<CPerpend> m_perpends;
    CObList<CParallel> m_parallels; // also the horizontal and vertical constructions
    CObList<CMiddle> m_middles;
    CObList<CIntersec> m_intersecs;
    CObList<CMyCurve> m_curves;
    CObList<CEllipse> m_ellipses;
    CObList<CPolygon> m_polygons;
    CObList<CLayerList> m_layerLists;
    CScale m_scale;

    // Deletes every element and forgets the scale's mode and points; the
    // tag, name, description and the scale's length stay.
    void DeleteAll();

    // Writes the newest generation. Reading takes any generation; it is all
    // or nothing: when the data is damaged the read throws and the scenario
    // is left exactly as it was, never half read.
    void Serialize(CArchive& ar) override;

    static ScenarioFormat FormatOfTag(const std::string& tag);

private:
    void Read(CArchive& ar);
    void Write(CArchive& ar);
};
