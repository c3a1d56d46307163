// Serialisation of the element classes: the header first, then each class's
// fields in the order its records store them.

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

IMPLEMENT_SERIAL(CMeasure, 1);
IMPLEMENT_SERIAL(CMyPoint, 1);
IMPLEMENT_SERIAL(CAxis_2, 1);
// CAxis_4 and CMyCurve, registered with more than one schema, are the two Serialize methods here
// that consult StoresIdsOnly.
IMPLEMENT_SERIAL_SCHEMAS(CAxis_4, 2, 1, 2);
IMPLEMENT_SERIAL(CArrow, 1);
IMPLEMENT_SERIAL(CPerpend, 1);
IMPLEMENT_SERIAL(CParallel, 1);
IMPLEMENT_SERIAL(CMiddle, 1);
IMPLEMENT_SERIAL(CIntersec, 1);
IMPLEMENT_SERIAL_SCHEMAS(CMyCurve, 2, 1, 2);
IMPLEMENT_SERIAL(CEllipse, 1);
IMPLEMENT_SERIAL(CPolygon, 1);
IMPLEMENT_SERIAL(CLayerList, 1);
IMPLEMENT_SERIAL(CScale, 1);

namespace {

// The oldest records of some classes store ids only: every reference is then a point.
void ReadIdsOnly(CArchive& ar, CElementRef& ref)
{
    // No kind is stored, so kind 1 is set for every reference read this way; only loading reaches
    // it, since StoresIdsOnly requires IsLoading.
    ar >> ref.m_nId;
    ref.m_nKind = 1;
}

bool StoresIdsOnly(const CArchive& ar)
{
    // Storing always writes full (kind, id) pairs, so an ids-only record that is loaded and saved
    // again comes out with kinds.
    return ar.IsLoading() && ar.GetObjectSchema() == 1;
}

} // namespace

void CMeasure::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_tokens.Serialize(ar);
    // The reserved field is always written as 0 and what a file holds there is not kept.
    int32_t reserved = 0;
    // The local takes the reserved field, so m_nReserved is neither written nor filled from the
    // file; the value follows it in the record.
    ar.Exchange(reserved, m_dValue);
}

// Copies the header fields and the position one by one; nothing else of the source is taken.
void CMyPoint::CopyFrom(const CMyPoint& source)
{
    m_nId = source.m_nId;
    m_nState = source.m_nState;
    m_strName = source.m_strName;
    m_strText = source.m_strText;
    m_pt = source.m_pt;
}

void CMyPoint::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    ar.Exchange(m_pt.x, m_pt.y);
}

void CAxis_2::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_ref1.Serialize(ar);
    m_ref2.Serialize(ar);
}

void CAxis_4::Serialize(CArchive& ar)
{
    // Taken before the header is read, and applied to all four references alike.
    bool idsOnly = StoresIdsOnly(ar);
    SerializeHeader(ar);
    for (auto& ref : m_refs) {
        if (idsOnly)
            ReadIdsOnly(ar, ref);
        else
            ref.Serialize(ar);
    }
}

void CArrow::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    // The record holds line id, then length, then line kind, not the declaration order; changing
    // this order breaks existing files.
    ar.Exchange(m_nLineId, m_dLength, m_nLineKind);
}

void CPerpend::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_point.Serialize(ar);
    m_line.Serialize(ar);
}

void CParallel::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_point.Serialize(ar);
    m_line.Serialize(ar);
}

void CMiddle::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_ref1.Serialize(ar);
    m_ref2.Serialize(ar);
}

void CIntersec::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    m_ref1.Serialize(ar);
    m_ref2.Serialize(ar);
}

void CMyCurve::Serialize(CArchive& ar)
{
    bool idsOnly = StoresIdsOnly(ar);
    SerializeHeader(ar);
    ar.Exchange(m_nMode);
    for (auto& ref : m_refs) {
        if (idsOnly)
            ReadIdsOnly(ar, ref);
        else
            ref.Serialize(ar);
    }
    // The centre is exchanged as a full (kind, id) pair in every schema, unlike the three
    // references above it.
    m_centre.Serialize(ar);
}

void CEllipse::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    ar.Exchange(m_nMode, m_nStartId);
    // The five references are always full pairs, because CEllipse reads no ids-only schema.
    for (auto& ref : m_refs)
        ref.Serialize(ar);
    ar.Exchange(m_dCx, m_dCy, m_dA, m_dB, m_dAngle);
    m_vertices.Serialize(ar);
}

void CPolygon::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    ar.Exchange(m_nStartId);
    m_vertices.Serialize(ar);
}

void CLayerList::CopyFrom(const CLayerList& source)
{
    m_nId = source.m_nId;
    m_nState = source.m_nState;
    m_strName = source.m_strName;
    m_strText = source.m_strText;
    m_nFiles = source.m_nFiles;
    m_nSelected = source.m_nSelected;
    m_dRotation = source.m_dRotation;
    m_nMirror = source.m_nMirror;
    m_nAnchorId = source.m_nAnchorId;
    m_nPoints = source.m_nPoints;
    m_nColour = source.m_nColour;
    // A vector copy, so later changes to one list of file names leave the other alone.
    m_files = source.m_files;
}

void CLayerList::Serialize(CArchive& ar)
{
    SerializeHeader(ar);
    ar.Exchange(m_nFiles, m_nSelected, m_dRotation, m_nMirror, m_nAnchorId, m_nPoints, m_nColour);
    // The file names are written through WriteStringList and read back whole by ReadStringList,
    // which replaces the current list.
    if (ar.IsStoring())
        ar.WriteStringList(m_files);
    else
        m_files = ar.ReadStringList();
}

void CScale::Serialize(CArchive& ar)
{
    // CScale is not a CElement, so its record has no header: just these six fields, in this order.
    ar.Exchange(m_nDefined, m_nMode, m_dValue, m_nId1, m_nId2, m_nId3);
}
