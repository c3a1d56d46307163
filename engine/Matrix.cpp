/*
 * CMatrix handles share a reference-counted CMatrixRep of row-major doubles: copying a handle only
 * adds a reference, and writes through an element reference and SVD first give the handle its own
 * copy. A representation whose last handle is released goes into a program-wide cache of four
 * slots. AllocRep reuses a cached representation of the same shape instead of allocating a new
 * one. The cache is emptied once no representation remains in use. The fill constructor always
 * allocates anew. SVD overwrites the matrix with U and fills V and the singular values in place.
 */
#include "engine/Matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Representations constructed and not yet destroyed, cached ones included; read through
// CMatrixRep::LiveCount.
int g_nLiveReps = 0;

// The program-wide cache of freed representations.
struct RepCache {
    std::array<CMatrixRep*, 4> slots{}; // most recently freed first
    // Release compares this with 0 to tell when the last representation handed to a handle has
    // gone, and the cache may be emptied.
    int nInUse = 0;                     // made or taken, not yet released
    int nGuard = 0;                     // cache operations under way
};

RepCache g_cache;

// Raised for the duration of one cache operation; an operation that starts
// while another is under way leaves the slots alone.
class CacheGuard {
public:
    // nGuard is read before it is raised, so only the outermost operation sees 0 and gets WasFree
    // true.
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
    // Dividing first keeps the test itself from overflowing: rows times columns must fit in size_t
    // even after scaling by sizeof(double). A column count of 0 gives size 0 for any row count.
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
    // The fill constructor never takes from the cache but is still counted as in use, so that its
    // Release balances this.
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
    // A cached representation is reused only for an exact shape match, and its elements keep
    // whatever they held before it was freed. Its callers overwrite every element (Unshare copies
    // all, Resize writes all).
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
        // The count was raised before allocating; a failed allocation takes it back so that the
        // cache can still empty when the last handle goes.
        --g_cache.nInUse;
        throw;
    }
}

void CMatrix::Release()
{
    if (--m_pRep->m_nRefs > 0)
        return;
    CMatrixRep* pFreed = m_pRep;
    // The handle holds no representation after this; operator= and Resize give it one right away.
    m_pRep = nullptr;

    CacheGuard guard;
    --g_cache.nInUse;
    // A release during another cache operation deletes directly, so that the slot array is never
    // changed under that operation.
    if (!guard.WasFree()) {
        delete pFreed;
    } else if (g_cache.nInUse > 0) {
        // The freed one enters slot 0; whatever was in the last slot drops out.
        auto& slots = g_cache.slots;
        delete slots.back();
        std::move_backward(slots.begin(), slots.end() - 1, slots.end());
        slots.front() = pFreed;
    } else {
        // Nothing is in use any more: every cached representation and the freed one are deleted.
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
    // The old representation still has at least one other handle, so it is only dereferenced here
    // and never freed.
    --m_pRep->m_nRefs;
    m_pRep = pCopy;
}

void CMatrix::Resize(unsigned int nRows, unsigned int nCols)
{
    // The same shape keeps the representation even when it is shared; SVD therefore calls Unshare
    // on v after this.
    if (nRows == Rows() && nCols == Cols())
        return;
    CMatrixRep* pNew = AllocRep(nRows, nCols);
    // Rows() and Cols() still read the old representation here. The overlapping top-left block is
    // copied and the rest set to 0: from 2x3 to 3x2, element (1,1) moves from old index 1*3+1=4 to
    // new index 1*2+1=3, and row 2 becomes zeros.
    for (unsigned int r = 0; r < nRows; ++r) {
        for (unsigned int c = 0; c < nCols; ++c) {
            const bool bOld = r < Rows() && c < Cols();
            pNew->m_data[static_cast<std::size_t>(r) * nCols + c] =
                bOld ? m_pRep->m_data[static_cast<std::size_t>(r) * Cols() + c] : 0.0;
        }
    }
    // Released only after the copy, since the old elements are read above.
    Release();
    m_pRep = pNew;
}

int CMatrix::RepsInUse()
{
    return g_cache.nInUse;
}

const CMatrixRep* CMatrix::CachedRep(unsigned int nSlot)
{
    // Slot numbers past the fourth give null rather than throwing.
    return nSlot < g_cache.slots.size() ? g_cache.slots[nSlot] : nullptr;
}

// ---------------------------------------------------------------------------
// Element access

CMatrix::CElementRef& CMatrix::CElementRef::operator=(double value)
{
    // Copy-on-write: other handles sharing the representation keep the old value.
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

// ---------------------------------------------------------------------------
// Singular value decomposition

namespace {

// Values below this magnitude count as zero; above it, as non-zero.
constexpr double kEpsilon = 10000 * 2.220446049250313e-16;

bool Negligible(double x)
{
    return std::fabs(x) < kEpsilon;
}

// A magnitude exactly equal to kEpsilon is neither Negligible nor NonZero.
bool NonZero(double x)
{
    return std::fabs(x) > kEpsilon;
}

double Sign(double a, double b)
{
    // The magnitude of a with the sign of b, where b of 0 counts as positive: Sign(3, -0.5) is -3.
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// sqrt(a^2 + b^2) without needless overflow.
double Pythag(double a, double b)
{
    // Dividing by the larger magnitude keeps the square at most 1. Example: Pythag(3, 4) has p 3
    // not above q 4, so r is 0.75 and the result is 4 * sqrt(1.5625) = 5.
    const double p = std::fabs(a);
    const double q = std::fabs(b);
    if (p > q) {
        const double r = q / p;
        return p * std::sqrt(1.0 + r * r);
    }
    // When both magnitudes are below kEpsilon the result is 0, which also avoids dividing 0 by 0.
    if (q < kEpsilon)
        return 0.0;
    const double r = p / q;
    return q * std::sqrt(1.0 + r * r);
}

// Row-major view of a matrix's elements.
struct Elements {
    double* p;
    long nCols;
    double& operator()(long r, long c) const { return p[r * nCols + c]; }
};

bool AllFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

} // namespace

// Golub-Reinsch decomposition A = U diag(w) V^T. On success this m x n matrix holds U, v the n x n
// matrix V, and w the n singular values, non-negative and unsorted. It returns false, with nothing
// changed, when v is this matrix. It also returns false when a value fails to converge or a result
// is not finite; all three then hold partial results.
bool CMatrix::SVD(CMatrix& v, std::vector<double>& w)
{
    // U and V would have to live in the same elements.
    if (&v == this)
        return false;

    // Only this handle's elements are overwritten; other handles that shared them keep A.
    Unshare();
    const long m = Rows();
    const long n = Cols();
    v.Resize(Cols(), Cols());
    v.Unshare();
    // Every entry is assigned below; resize only fixes the length at n.
    w.resize(static_cast<std::size_t>(n), 0.0);

    const Elements a{m_pRep->m_data.data(), n};
    const Elements V{v.m_pRep->m_data.data(), n};
    std::vector<double> rv1(static_cast<std::size_t>(n));

    double g = 0.0, scale = 0.0, s = 0.0, f = 0.0, h = 0.0;
    long l = 0;

    // Householder reduction to bidiagonal form: w the diagonal, rv1 the
    // superdiagonal.
    for (long i = 0; i < n; ++i) {
        l = i + 1;
        // rv1 takes the superdiagonal left by the previous column's row step; for i = 0, scale and
        // g are 0, so rv1[0] is 0.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            for (long k = i; k < m; ++k)
                scale += std::fabs(a(k, i));
            // A column whose absolute sum is not above kEpsilon is left as it is, and its diagonal
            // entry w[i] becomes 0.
            if (scale > kEpsilon) {
                for (long k = i; k < m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                f = a(i, i);
                // g takes the sign opposite to f, so that f - g adds magnitudes instead of
                // cancelling.
                g = -Sign(std::sqrt(s), f);
                h = f * g - s;
                a(i, i) = f - g;
                for (long j = l; j < n; ++j) {
                    s = 0.0;
                    for (long k = i; k < m; ++k)
                        s += a(k, i) * a(k, j);
                    f = s / h;
                    for (long k = i; k < m; ++k)
                        a(k, j) += f * a(k, i);
                }
                for (long k = i; k < m; ++k)
                    a(k, i) *= scale;
            }
        }
        // Multiplying back by scale undoes the scaling of the column.
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The row step is skipped for the last column, which has no superdiagonal.
        if (i < m && i != n - 1) {
            for (long k = l; k < n; ++k)
                scale += std::fabs(a(i, k));
            if (scale > kEpsilon) {
                for (long k = l; k < n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                f = a(i, l);
                g = -Sign(std::sqrt(s), f);
                h = f * g - s;
                a(i, l) = f - g;
                for (long k = l; k < n; ++k)
                    rv1[k] = a(i, k) / h;
                for (long j = l; j < m; ++j) {
                    s = 0.0;
                    for (long k = l; k < n; ++k)
                        s += a(j, k) * a(i, k);
                    for (long k = l; k < n; ++k)
                        a(j, k) += s * rv1[k];
                }
                for (long k = l; k < n; ++k)
                    a(i, k) *= scale;
            }
        }
    }

    // Accumulation of the right-hand transformations into V.
    l = n;
    for (long i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (NonZero(g)) {
                for (long j = l; j < n; ++j)
                    V(j, i) = (a(i, j) / a(i, l)) / g;
                for (long j = l; j < n; ++j) {
                    s = 0.0;
                    for (long k = l; k < n; ++k)
                        s += a(i, k) * V(k, j);
                    for (long k = l; k < n; ++k)
                        V(k, j) += s * V(k, i);
                }
            }
            for (long j = l; j < n; ++j)
                V(i, j) = V(j, i) = 0.0;
        }
        V(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations into U, in place.
    for (long i = std::min(m, n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (long j = l; j < n; ++j)
            a(i, j) = 0.0;
        // A singular value that is not NonZero gives a zero column in U, which then gets 1 on its
        // diagonal below.
        if (NonZero(g)) {
            g = 1.0 / g;
            for (long j = l; j < n; ++j) {
                s = 0.0;
                for (long k = l; k < m; ++k)
                    s += a(k, i) * a(k, j);
                f = (s / a(i, i)) * g;
                for (long k = i; k < m; ++k)
                    a(k, j) += f * a(k, i);
            }
            for (long j = i; j < m; ++j)
                a(j, i) *= g;
        } else {
            for (long j = i; j < m; ++j)
                a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }

    // Diagonalisation of the bidiagonal form, one singular value at a time
    // from the last.
    for (long k = n - 1; k >= 0; --k) {
        // At most 29 sweeps per singular value; on the 30th pass the decomposition fails unless
        // convergence is found.
        for (int its = 1; its <= 30; ++its) {
            // Split where a superdiagonal element, or the diagonal element
            // above it, is negligible. rv1[0] is always 0, so l = 0 never
            // needs a cancellation (there is no w[-1] to cancel against).
            bool bCancel = false;
            long nm = 0;
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (l == 0 || Negligible(rv1[l]))
                    break;
                if (Negligible(w[nm])) {
                    bCancel = true;
                    break;
                }
            }
            if (bCancel) {
                // w[nm] is negligible: cancel rv1[l] by rotations with row nm.
                double c = 0.0;
                s = 1.0;
                for (long i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    // Once f is negligible, the rest of the block needs no rotation.
                    if (Negligible(f))
                        break;
                    g = w[i];
                    h = Pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (long j = 0; j < m; ++j) {
                        const double y = a(j, nm);
                        const double z = a(j, i);
                        a(j, nm) = y * c + z * s;
                        a(j, i) = z * c - y * s;
                    }
                }
            }

            double z = w[k];
            if (l == k) {
                // Converged; keep the singular value non-negative.
                if (z < 0.0) {
                    w[k] = -z;
                    // Negating column k of V along with w[k] leaves U diag(w) V^T unchanged.
                    for (long j = 0; j < n; ++j)
                        V(j, k) = -V(j, k);
                }
                break;
            }
            if (its == 30)
                return false;

            // Shift from the bottom 2 x 2 minor.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((g + h) * (g - h) + (y + z) * (y - z)) / (h * 2.0 * y);
            g = Pythag(f, 1.0);
            f = ((y / (f + Sign(g, f)) - h) * h + (x + z) * (x - z)) / x;

            // Implicit QR sweep from l to k.
            double c = 1.0;
            s = 1.0;
            // Givens rotations chase the bulge from l down to k, applied to columns j and i of V
            // and then of U.
            for (long j = l; j <= nm; ++j) {
                const long i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                for (long jj = 0; jj < n; ++jj) {
                    x = V(jj, j);
                    z = V(jj, i);
                    V(jj, j) = x * c + z * s;
                    V(jj, i) = z * c - x * s;
                }
                z = Pythag(f, h);
                w[j] = z;
                // When z is not NonZero, c and s keep the values of the first rotation of this
                // step.
                if (NonZero(z)) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (long jj = 0; jj < m; ++jj) {
                    y = a(jj, j);
                    z = a(jj, i);
                    a(jj, j) = y * c + z * s;
                    a(jj, i) = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }

    // Overflow or non-finite input leaves infinities or NaN behind: that is
    // no decomposition.
    return AllFinite(w) && AllFinite(v.m_pRep->m_data) && AllFinite(m_pRep->m_data);
}
