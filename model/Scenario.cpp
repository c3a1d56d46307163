#include "model/Scenario.h"

#include <utility>

IMPLEMENT_SERIAL(CScenario, 1);

namespace {

// Calls f(a.list, b.list) for each list that the given generation stores, in
// the order the data holds them.
template <class F>
void ForEachStoredList(CScenario& a, CScenario& b, ScenarioFormat format, F f)
{
    f(a.m_measures, b.m_measures);
    f(a.m_points, b.m_points);
    f(a.m_axes2, b.m_axes2);
    f(a.m_axes4, b.m_axes4);
    if (format != sfUntagged)
        f(a.m_arrows, b.m_arrows);
    f(a.m_perpends, b.m_perpends);
    f(a.m_parallels, b.m_parallels);
    f(a.m_middles, b.m_middles);
    f(a.m_intersecs, b.m_intersecs);
    f(a.m_curves, b.m_curves);
    if (format != sfUntagged)
        f(a.m_ellipses, b.m_ellipses);
    if (format >= sfV50)
        f(a.m_polygons, b.m_polygons);
    if (format >= sfV60)
        f(a.m_layerLists, b.m_layerLists);
}

} // namespace

ScenarioFormat CScenario::FormatOfTag(const std::string& tag)
{
    if (tag == kTagV60)
        return sfV60;
    if (tag == kTagV50)
        return sfV50;
    if (tag == kTagV40)
        return sfV40;
    return sfUntagged;
}

void CScenario::DeleteAll()
{
    ForEachStoredList(*this, *this, sfV60, [](auto& list, auto&) { list.clear(); });
    m_scale.m_nMode = 0;
    m_scale.m_nId1 = 0;
    m_scale.m_nId2 = 0;
    m_scale.m_nId3 = 0;
}

void CScenario::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar);
}

void CScenario::Write(CArchive& ar)
{
    m_strTag = kTagV60;
    ar << m_strTag << m_strName << m_strText;
    ForEachStoredList(*this, *this, sfV60, [&ar](auto& list, auto&) { list.Serialize(ar); });
    m_scale.Serialize(ar);
}

void CScenario::Read(CArchive& ar)
{
    // Everything is read into a scenario of its own first and taken over only
    // once the whole of it has been read.
    CScenario incoming;
    incoming.m_scale = m_scale; // the oldest scale does not store its mode and third point

    ar >> incoming.m_strTag;
    ScenarioFormat format = FormatOfTag(incoming.m_strTag);
    if (format == sfUntagged)
        incoming.m_strName = incoming.m_strTag;
    else
        ar >> incoming.m_strName;
    ar >> incoming.m_strText;

    ForEachStoredList(incoming, incoming, format, [&ar](auto& list, auto&) { list.Serialize(ar); });

    if (format == sfUntagged)
        ar.Exchange(incoming.m_scale.m_nDefined, incoming.m_scale.m_dValue, incoming.m_scale.m_nId1,
                    incoming.m_scale.m_nId2);
    else
        incoming.m_scale.Serialize(ar);

    // Lists the generation does not store stay as they were.
    m_strTag = std::move(incoming.m_strTag);
    m_strName = std::move(incoming.m_strName);
    m_strText = std::move(incoming.m_strText);
    ForEachStoredList(*this, incoming, format, [](auto& mine, auto& theirs) { mine.swap(theirs); });
    m_scale = incoming.m_scale;
}
