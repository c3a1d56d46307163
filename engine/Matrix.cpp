#include "engine/Matrix.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

int g_nLiveReps = 0;

// The program-wide cache of freed representations.
struct RepCache {
    std::array<CMatrixRep*, 4> slots{}; // most recently freed first
    int nInUse = 0;                     // made or taken, not yet released
    int nGuard = 0;                     // cache operations under way
};

RepCache g_cache;

// Raised for the duration of one cache operation; an operation that starts
// while another is under way leaves the slots alone.
class CacheGuard {
public:
    CacheGuard() : m_bFree(g_cache.nGuard == 0) { ++g_cache.nGuard; }
    ~CacheGuard() { --g_cache.nGuard; }
    CacheGuard(const CacheGuard&) = delete;
    CacheGuard& operator=(const CacheGuard&) = delete;
    bool WasFree() const { return m_bFree; }

private:
    bool m_bFree;
};

} // namespace

// ---------------------------------------------------------------------------
// CMatrixRep

std::size_t CMatrixRep::CheckedSize(unsigned int nRows, unsigned int nCols)
{
    const std::size_t nMax = std::numeric_limits<std::size_t>::max() / sizeof(double);
    if (nCols != 0 && nRows > nMax / nCols)
        throw std::length_error("matrix too large");
    return static_cast<std::size_t>(nRows) * nCols;
}

CMatrixRep::CMatrixRep(unsigned int nRows, unsigned int nCols)
    : m_data(CheckedSize(nRows, nCols)), m_nRows(nRows), m_nCols(nCols)
{
    ++g_nLiveReps;
}

CMatrixRep::CMatrixRep(double fill, unsigned int nRows, unsigned int nCols)
    : m_data(CheckedSize(nRows, nCols), fill), m_nRows(nRows), m_nCols(nCols)
{
    ++g_nLiveReps;
}

CMatrixRep::~CMatrixRep()
{
    --g_nLiveReps;
}

int CMatrixRep::LiveCount()
{
    return g_nLiveReps;
}

// ---------------------------------------------------------------------------
// CMatrix: handles, sharing and the cache

CMatrix::CMatrix(unsigned int nRows, unsigned int nCols, double fill)
    : m_pRep(new CMatrixRep(fill, nRows, nCols))
{
    ++g_cache.nInUse;
}

CMatrix::CMatrix(const CMatrix& other) : m_pRep(other.m_pRep)
{
    ++m_pRep->m_nRefs;
}

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    CMatrixRep* pRep = other.m_pRep;
    ++pRep->m_nRefs; // first, so that assigning a handle to itself keeps it
    Release();
    m_pRep = pRep;
    return *this;
}

CMatrix::~CMatrix()
{
    Release();
}

CMatrixRep* CMatrix::AllocRep(unsigned int nRows, unsigned int nCols)
{
    CacheGuard guard;
    ++g_cache.nInUse;
    if (guard.WasFree()) {
        for (CMatrixRep*& pSlot : g_cache.slots) {
            if (pSlot && pSlot->m_nRows == nRows && pSlot->m_nCols == nCols) {
                CMatrixRep* pRep = pSlot;
                pSlot = nullptr;
                pRep->m_nRefs = 1;
                return pRep;
            }
        }
    }
    try {
        return new CMatrixRep(nRows, nCols);
    } catch (...) {
        --g_cache.nInUse;
        throw;
    }
}

void CMatrix::Release()
{
    if (--m_pRep->m_nRefs > 0)
        return;
    CMatrixRep* pFreed = m_pRep;
    m_pRep = nullptr;

    CacheGuard guard;
    --g_cache.nInUse;
    if (!guard.WasFree()) {
        delete pFreed;
    } else if (g_cache.nInUse > 0) {
        // The freed one enters slot 0; whatever was in the last slot drops out.
        auto& slots = g_cache.slots;
        delete slots.back();
        std::move_backward(slots.begin(), slots.end() - 1, slots.end());
        slots.front() = pFreed;
    } else {
        for (CMatrixRep*& pSlot : g_cache.slots) {
            delete pSlot;
            pSlot = nullptr;
        }
        delete pFreed;
    }
}

void CMatrix::Unshare()
{
    if (m_pRep->m_nRefs <= 1)
        return;
    CMatrixRep* pCopy = AllocRep(m_pRep->m_nRows, m_pRep->m_nCols);
    pCopy->m_data = m_pRep->m_data;
    --m_pRep->m_nRefs;
    m_pRep = pCopy;
}

void CMatrix::Resize(unsigned int nRows, unsigned int nCols)
{
    if (nRows == Rows() && nCols == Cols())
        return;
    CMatrixRep* pNew = AllocRep(nRows, nCols);
    for (unsigned int r = 0; r < nRows; ++r) {
        for (unsigned int c = 0; c < nCols; ++c) {
            const bool bOld = r < Rows() && c < Cols();
            pNew->m_data[static_cast<std::size_t>(r) * nCols + c] =
                bOld ? m_pRep->m_data[static_cast<std::size_t>(r) * Cols() + c] : 0.0;
        }
    }
    Release();
    m_pRep = pNew;
}

int CMatrix::RepsInUse()
{
    return g_cache.nInUse;
}

const CMatrixRep* CMatrix::CachedRep(unsigned int nSlot)
{
    return nSlot < g_cache.slots.size() ? g_cache.slots[nSlot] : nullptr;
}

// ---------------------------------------------------------------------------
// Element access

CMatrix::CElementRef& CMatrix::CElementRef::operator=(double value)
{
    m_matrix.Unshare();
    m_matrix.m_pRep->m_data[m_index] = value;
    return *this;
}

CMatrix::CElementRef CMatrix::At(unsigned int nRow, unsigned int nCol)
{
    if (nRow >= Rows() || nCol >= Cols())
        throw std::out_of_range("matrix element out of range");
    return CElementRef(*this, static_cast<std::size_t>(nRow) * Cols() + nCol);
}

double CMatrix::At(unsigned int nRow, unsigned int nCol) const
{
    if (nRow >= Rows() || nCol >= Cols())
        throw std::out_of_range("matrix element out of range");
    return m_pRep->m_data[static_cast<std::size_t>(nRow) * Cols() + nCol];
}
