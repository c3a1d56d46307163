#pragma once
// A small dense matrix of doubles for the conic fit: a handle on a shared,
// reference-counted representation with copy on write, and the singular value
// decomposition (Householder bidiagonalisation, then implicit-shift QR).
//
// Freed representations go through a program-wide cache of four slots so that
// one computation does not reallocate matrices of the same size again and
// again; the cache empties itself when no representation is in use any more.
// The cache is not synchronised: all matrix work runs on one thread.

#include <cstddef>
#include <vector>

// The elements of a matrix, stored by rows, and the number of handles on them.
class CMatrixRep {
public:
    // rows x columns elements; without a fill value their contents are
    // unspecified (zero here), and whoever takes such a representation writes
    // every element it reads.
    CMatrixRep(unsigned int nRows, unsigned int nCols);
    CMatrixRep(double fill, unsigned int nRows, unsigned int nCols);
    ~CMatrixRep();

    CMatrixRep(const CMatrixRep&) = delete;
    CMatrixRep& operator=(const CMatrixRep&) = delete;

    // Element (r, c) is m_data[r * m_nCols + c].
    std::vector<double> m_data;
    unsigned int m_nRows;
    unsigned int m_nCols;
    int m_nRefs = 1;

    // Representations currently alive, for checking that the cache destroys
    // what it drops.
    static int LiveCount();

private:
    static std::size_t CheckedSize(unsigned int nRows, unsigned int nCols);
};

class CMatrix {
public:
    // A reference to one element through its handle. Reading gives the value;
    // writing first gives the handle a private copy when it shares its
    // representation.
    class CElementRef {
    public:
        CElementRef(CMatrix& matrix, std::size_t index) : m_matrix(matrix), m_index(index) {}
        operator double() const { return m_matrix.m_pRep->m_data[m_index]; }
        CElementRef& operator=(double value);
        CElementRef& operator=(const CElementRef& other) { return *this = static_cast<double>(other); }
        CElementRef& operator+=(double value) { return *this = static_cast<double>(*this) + value; }
        CElementRef& operator-=(double value) { return *this = static_cast<double>(*this) - value; }
        CElementRef& operator*=(double value) { return *this = static_cast<double>(*this) * value; }
        CElementRef& operator/=(double value) { return *this = static_cast<double>(*this) / value; }

    private:
        CMatrix& m_matrix;
        std::size_t m_index;
    };

    // A handle on a new rows x columns representation filled with the value.
    CMatrix(unsigned int nRows, unsigned int nCols, double fill = 0.0);
    // Copies share the representation until one of them writes.
    CMatrix(const CMatrix& other);
    CMatrix& operator=(const CMatrix& other);
    ~CMatrix();

    unsigned int Rows() const { return m_pRep->m_nRows; }
    unsigned int Cols() const { return m_pRep->m_nCols; }

    // Element (row, column). Throws std::out_of_range outside the matrix.
    CElementRef At(unsigned int nRow, unsigned int nCol);
    double At(unsigned int nRow, unsigned int nCol) const;

    // Decomposes this m x n matrix A as A = U diag(w) V^T: on return this
    // matrix holds U (m x n), w the n singular values (none negative, in the
    // order the diagonalisation leaves them, not sorted) and v the n x n
    // orthogonal V whose column j belongs to w[j]. v and w are resized as
    // needed. False when the iteration does not converge, when a value comes
    // out not finite, or when v is this matrix itself; the three then hold
    // no meaningful result.
    bool SVD(CMatrix& v, std::vector<double>& w);

    // The representation this handle refers to, for checks of sharing.
    const CMatrixRep* Rep() const { return m_pRep; }

    // The cache's state, for checks: representations in use (made or taken
    // and not yet released), and the representation waiting in a slot
    // (0 is the most recently freed), or null.
    static int RepsInUse();
    static const CMatrixRep* CachedRep(unsigned int nSlot);

private:
    // A representation with m_nRefs 1, taken from the cache when one of this
    // size waits there (its old elements kept), else new.
    static CMatrixRep* AllocRep(unsigned int nRows, unsigned int nCols);
    // Drops this handle's reference; the last one hands the representation
    // to the cache.
    void Release();
    // Gives this handle a private copy of a shared representation.
    void Unshare();
    // Makes this matrix rows x columns, keeping the elements that exist in
    // both sizes and setting the others to 0.
    void Resize(unsigned int nRows, unsigned int nCols);

    CMatrixRep* m_pRep;
};
