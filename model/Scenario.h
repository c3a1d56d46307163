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

#include <cstdint>
#include <string>
#include <type_traits>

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

// The element of that id in a list, or null; the first when several share it.
template <class T>
T* FindById(CObList<T>& list, int32_t id)
{
    for (auto& element : list)
        if (element && element->m_nId == id)
            return element.get();
    return nullptr;
}

template <class T>
const T* FindById(const CObList<T>& list, int32_t id)
{
    for (const auto& element : list)
        if (element && element->m_nId == id)
            return element.get();
    return nullptr;
}

// Calls f with the scenario's list of the elements of an ObjectKind: the
// kinds 1 to 9, 12, 13, and 14, whose layer points belong to the layer
// groups. Any other kind (10 and 11 are the image's own axes, which no list
// holds) calls nothing and gives false. The scenario may be const.
template <class S, class F>
requires std::is_same_v<std::remove_const_t<S>, CScenario>
bool VisitElementList(S& scenario, int32_t kind, F&& f)
{
    switch (kind) {
    case okPoint:
        f(scenario.m_points);
        return true;
    case okAxis2:
        f(scenario.m_axes2);
        return true;
    case okAxis4:
        f(scenario.m_axes4);
        return true;
    case okPerpend:
        f(scenario.m_perpends);
        return true;
    case okParallel:
        f(scenario.m_parallels);
        return true;
    case okMiddle:
        f(scenario.m_middles);
        return true;
    case okIntersec:
        f(scenario.m_intersecs);
        return true;
    case okCurve:
        f(scenario.m_curves);
        return true;
    case okArrow:
        f(scenario.m_arrows);
        return true;
    case okEllipse:
        f(scenario.m_ellipses);
        return true;
    case okPolygon:
        f(scenario.m_polygons);
        return true;
    case okLayerPoint:
        f(scenario.m_layerLists);
        return true;
    default:
        return false;
    }
}
