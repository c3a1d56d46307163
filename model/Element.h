#pragma once
// What every element of a scenario shares: the header (id, state, name,
// description) and the reference by (kind, id) through which constructions
// and tokens designate other elements.

#include "platform/archive/Archive.h"

#include <cstdint>
#include <string>

// An image position in whole pixels, x to the right and y downwards.
// (0, 0) stands for a point that is not placed or not defined.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool IsUndefined() const { return x == 0 && y == 0; }
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// A designated element: its kind (an ObjectKind, 0 when not set) and its id
// in the list of that kind.
struct CElementRef {
    int32_t m_nKind = 0;
    int32_t m_nId = 0;

    void Serialize(CArchive& ar) { ar.Exchange(m_nKind, m_nId); }
    friend bool operator==(const CElementRef&, const CElementRef&) = default;
};

// The state flag of an element: a point placed, a construction computed, a
// measure done. Stored as it is in the files.
enum ElementState : int32_t {
    stateNone = 0,
    stateDone = 1,
};

class CElement : public CObject {
public:
    int32_t m_nId = 0;
    int32_t m_nState = stateNone; // an ElementState
    std::string m_strName = " ";
    std::string m_strText = " ";

protected:
    void SerializeHeader(CArchive& ar) { ar.Exchange(m_nId, m_nState, m_strName, m_strText); }
};
