/*
 * Tests CMatrix through its handles: bounds-checked element access on storage kept row by row,
 * copy on write between handles that share one reference-counted representation, a four-slot cache
 * of freed representations, and the singular value decomposition. SVD replaces the matrix with U
 * and fills V and the value vector. Every test runs under a fixture that requires the cache to be
 * idle before and after it, so each test must release every handle it creates. Inputs are written
 * as nested rows, turned into matrices by MakeMatrix, and checked by ExpectDecomposition against
 * those rows rather than against fixed U and V, because the signs and order of singular vectors
 * are free.
 */
#include "engine/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<double>>;

// Copies the nested rows into a new matrix element by element through the writable At. The column
// count comes from the first row, so an empty list gives a 0 x 0 matrix, and every row must hold
// at least as many values as the first.
CMatrix MakeMatrix(const Rows& rows)
{
    const auto nRows = static_cast<unsigned int>(rows.size());
    const auto nCols = static_cast<unsigned int>(rows.empty() ? 0 : rows[0].size());
    CMatrix m(nRows, nCols);
    for (unsigned int r = 0; r < nRows; ++r)
        for (unsigned int c = 0; c < nCols; ++c)
            m.At(r, c) = rows[r][c];
    return m;
}

// Largest magnitude over all elements, 0 when there are none; it scales the reconstruction
// tolerance in ExpectDecomposition.
double MaxAbs(const Rows& rows)
{
    double d = 0.0;
    for (const auto& row : rows)
        for (double x : row)
            d = std::max(d, std::fabs(x));
    return d;
}

// The conic row (x^2, xy, y^2, x, y, 1) of each point.
Rows ConicRows(const std::vector<std::pair<double, double>>& points)
{
    Rows rows;
    for (auto [x, y] : points)
        rows.push_back({x * x, x * y, y * y, x, y, 1.0});
    return rows;
}

// Checks that u, w, v form a decomposition of a: w finite and non-negative,
// V orthogonal, the columns of U that carry a non-zero value orthonormal, and
// U diag(w) V^T equal to a. Tolerances are relative to the largest element.
void ExpectDecomposition(const Rows& a, const CMatrix& u, const CMatrix& v, const std::vector<double>& w,
                         double relTol = 1e-12)
{
    const unsigned int m = static_cast<unsigned int>(a.size());
    const unsigned int n = static_cast<unsigned int>(a[0].size());
    // U keeps the input's m x n shape, V is square n x n and w holds n values. ASSERT returns from
    // this function, so the loops below never index past a result of the wrong size.
    ASSERT_EQ(u.Rows(), m);
    ASSERT_EQ(u.Cols(), n);
    ASSERT_EQ(v.Rows(), n);
    ASSERT_EQ(v.Cols(), n);
    ASSERT_EQ(w.size(), n);

    double wMax = 0.0;
    for (double x : w) {
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_GE(x, 0.0);
        wMax = std::max(wMax, x);
    }

    // V must be orthogonal both ways: V^T V and V V^T both equal the identity, so its columns and
    // its rows are each orthonormal.
    for (unsigned int i = 0; i < n; ++i) {
        for (unsigned int j = 0; j < n; ++j) {
            double vtv = 0.0, vvt = 0.0;
            for (unsigned int k = 0; k < n; ++k) {
                vtv += v.At(k, i) * v.At(k, j);
                vvt += v.At(i, k) * v.At(j, k);
            }
            const double id = i == j ? 1.0 : 0.0;
            EXPECT_NEAR(vtv, id, 1e-12) << "V^T V at " << i << "," << j;
            EXPECT_NEAR(vvt, id, 1e-12) << "V V^T at " << i << "," << j;
        }
    }

    // Columns of U that pair with a negligible value carry nothing into the product, and a wide
    // input cannot make them orthonormal. In the 2x3 case U has three columns in two dimensions,
    // and the column of the zero value is skipped. The 1e-300 floor makes an all-zero w skip every
    // column.
    const double significant = std::max(wMax * 1e-9, 1e-300);
    for (unsigned int i = 0; i < n; ++i) {
        if (w[i] <= significant)
            continue;
        for (unsigned int j = 0; j < n; ++j) {
            if (w[j] <= significant)
                continue;
            double utu = 0.0;
            for (unsigned int k = 0; k < m; ++k)
                utu += u.At(k, i) * u.At(k, j);
            EXPECT_NEAR(utu, i == j ? 1.0 : 0.0, 1e-9) << "U^T U at " << i << "," << j;
        }
    }

    // Absolute tolerance is relTol times the largest input magnitude, but never less than relTol.
    // For the 12x6 conic rows the largest element is 318^2 = 101124, which gives about 1.01e-7.
    const double tol = relTol * std::max(MaxAbs(a), 1.0);
    for (unsigned int r = 0; r < m; ++r) {
        for (unsigned int c = 0; c < n; ++c) {
            double x = 0.0;
            for (unsigned int k = 0; k < n; ++k)
                x += u.At(r, k) * w[k] * v.At(c, k);
            EXPECT_NEAR(x, a[r][c], tol) << "element " << r << "," << c;
        }
    }
}

// Every test leaves the matrix cache as it found it: nothing in use, nothing
// cached, nothing alive.
class MatrixTest : public ::testing::Test {
protected:
    // Checking on entry as well as on exit makes a test fail on its own account when it starts
    // with handles or cached representations left over.
    void SetUp() override { ExpectCacheEmpty(); }
    void TearDown() override { ExpectCacheEmpty(); }

    static void ExpectCacheEmpty()
    {
        EXPECT_EQ(CMatrix::RepsInUse(), 0);
        EXPECT_EQ(CMatrixRep::LiveCount(), 0);
        // Slots 0 to 3 are the whole cache, as the fifth-release test shows.
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_EQ(CMatrix::CachedRep(i), nullptr) << "slot " << i;
    }
};

using MatrixElements = MatrixTest;
using MatrixCache = MatrixTest;
using MatrixSvd = MatrixTest;

} // namespace

// ---------------------------------------------------------------------------
// Elements and copy on write

TEST_F(MatrixElements, NewMatrixIsFilledAndStoredByRows)
{
    CMatrix m(2, 3, 1.5);
    EXPECT_EQ(m.Rows(), 2u);
    EXPECT_EQ(m.Cols(), 3u);
    // A fresh handle is the only owner of its representation.
    EXPECT_EQ(m.Rep()->m_nRefs, 1);
    EXPECT_EQ(m.Rep()->m_data, std::vector<double>(6, 1.5));

    // Storage is by rows, so element (r, c) of a 2 x 3 matrix sits at index r*3 + c: (1, 0) lands
    // at 3 and (0, 2) at 2.
    m.At(1, 0) = 7.0;
    m.At(0, 2) = -2.0;
    EXPECT_EQ(m.Rep()->m_data, (std::vector<double>{1.5, 1.5, -2.0, 7.0, 1.5, 1.5}));
    const CMatrix& cm = m;
    EXPECT_EQ(cm.At(1, 0), 7.0);
    // The writable At returns a value that converts to double, read here without writing.
    EXPECT_EQ(static_cast<double>(m.At(0, 2)), -2.0);
}

TEST_F(MatrixElements, IndicesOutsideTheMatrixAreRefused)
{
    CMatrix m(2, 3);
    const CMatrix& cm = m;
    struct Case {
        unsigned int r, c;
    } cases[] = {{2, 0}, {0, 3}, {1, 3}, {2, 2}, {5, 5}, {~0u, 0}};
    for (const auto& k : cases) {
        EXPECT_THROW(m.At(k.r, k.c), std::out_of_range) << k.r << "," << k.c;
        EXPECT_THROW(cm.At(k.r, k.c), std::out_of_range) << k.r << "," << k.c;
    }
    CMatrix empty(0, 0);
    // A 0 x 0 matrix has no valid index at all.
    EXPECT_THROW(empty.At(0, 0), std::out_of_range);
}

TEST_F(MatrixElements, CopiesShareUntilOneWrites)
{
    CMatrix a(2, 2, 3.0);
    CMatrix b = a;
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    // RepsInUse counts distinct representations held by handles, not handles, so two handles on
    // one representation count once.
    EXPECT_EQ(CMatrix::RepsInUse(), 1);

    // Reading through a writable reference does not copy.
    const double x = b.At(1, 1);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(a.Rep(), b.Rep());

    const CMatrixRep* shared = a.Rep();
    // The write finds a count of 2, so b gets a private copy holding the shared values before its
    // write lands, and a keeps the original, now counted once.
    b.At(0, 1) = 9.0;
    EXPECT_NE(a.Rep(), b.Rep());
    EXPECT_EQ(a.Rep(), shared);
    EXPECT_EQ(a.Rep()->m_nRefs, 1);
    EXPECT_EQ(b.Rep()->m_nRefs, 1);
    EXPECT_EQ(CMatrix::RepsInUse(), 2);
    EXPECT_EQ(a.Rep()->m_data, std::vector<double>(4, 3.0));
    EXPECT_EQ(b.Rep()->m_data, (std::vector<double>{3.0, 9.0, 3.0, 3.0}));

    // A handle that owns its representation alone writes in place.
    const CMatrixRep* own = b.Rep();
    b.At(1, 0) = -1.0;
    EXPECT_EQ(b.Rep(), own);
}

TEST_F(MatrixElements, CompoundWritesAndElementToElementCopiesUnshare)
{
    CMatrix a(1, 3, 2.0);
    struct Case {
        const char* name;
        void (*write)(CMatrix&, CMatrix&);
        std::vector<double> expected;
    } cases[] = {
        {"+=", [](CMatrix&, CMatrix& b) { b.At(0, 0) += 1.0; }, {3.0, 2.0, 2.0}},
        {"-=", [](CMatrix&, CMatrix& b) { b.At(0, 1) -= 5.0; }, {2.0, -3.0, 2.0}},
        {"*=", [](CMatrix&, CMatrix& b) { b.At(0, 2) *= 4.0; }, {2.0, 2.0, 8.0}},
        {"/=", [](CMatrix&, CMatrix& b) { b.At(0, 0) /= 8.0; }, {0.25, 2.0, 2.0}},
        {"element from element", [](CMatrix& from, CMatrix& b) { b.At(0, 1) = from.At(0, 0); }, {2.0, 2.0, 2.0}},
    };
    for (const auto& k : cases) {
        // Each case starts b as a fresh copy of a, so each write goes through the shared path and
        // a must keep 2.0 everywhere.
        CMatrix b = a;
        k.write(a, b);
        EXPECT_NE(a.Rep(), b.Rep()) << k.name;
        EXPECT_EQ(b.Rep()->m_data, k.expected) << k.name;
        EXPECT_EQ(a.Rep()->m_data, std::vector<double>(3, 2.0)) << k.name;
    }
}

TEST_F(MatrixElements, AssignmentSharesAndReleasesTheOldRepresentation)
{
    CMatrix a(2, 2, 1.0);
    CMatrix b(3, 3, 2.0);
    EXPECT_EQ(CMatrix::RepsInUse(), 2);
    // b's old 3 x 3 representation loses its only handle, so the in-use count drops from 2 to 1
    // while a's representation gains a second reference.
    b = a;
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    EXPECT_EQ(b.Rows(), 2u);
    EXPECT_EQ(CMatrix::RepsInUse(), 1);

    b = b; // assigning a handle to itself keeps it
    // Self-assignment must not release the representation before taking it again: the count stays
    // 2 and the values stay readable.
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    EXPECT_EQ(b.At(1, 1), 1.0);
}

// ---------------------------------------------------------------------------
// Representation cache

TEST_F(MatrixCache, FreedRepresentationsWaitMostRecentFirst)
{
    // keeper holds a representation in use throughout, because releasing the last one in use
    // empties the whole cache.
    CMatrix keeper(9, 9);
    auto first = std::make_unique<CMatrix>(1, 1);
    auto second = std::make_unique<CMatrix>(1, 2);
    const CMatrixRep* pFirst = first->Rep();
    const CMatrixRep* pSecond = second->Rep();
    EXPECT_EQ(CMatrix::RepsInUse(), 3);

    // Releasing the only owner puts its representation into slot 0 instead of destroying it.
    first.reset();
    EXPECT_EQ(CMatrix::RepsInUse(), 2);
    EXPECT_EQ(CMatrix::CachedRep(0), pFirst);
    // Each release shifts earlier entries down one slot, so second takes slot 0 and pushes first
    // to slot 1.
    second.reset();
    EXPECT_EQ(CMatrix::RepsInUse(), 1);
    EXPECT_EQ(CMatrix::CachedRep(0), pSecond);
    EXPECT_EQ(CMatrix::CachedRep(1), pFirst);
    EXPECT_EQ(CMatrix::CachedRep(2), nullptr);
    // keeper plus the two cached representations stay alive.
    EXPECT_EQ(CMatrixRep::LiveCount(), 3);
}

TEST_F(MatrixCache, FifthFreedPushesTheOldestOutAndDestroysIt)
{
    CMatrix keeper(9, 9);
    std::vector<std::unique_ptr<CMatrix>> handles;
    std::vector<const CMatrixRep*> reps;
    for (unsigned int i = 1; i <= 5; ++i) {
        // Shapes 1x1 to 1x5 make each representation a different size.
        handles.push_back(std::make_unique<CMatrix>(1, i));
        reps.push_back(handles.back()->Rep());
    }
    for (int i = 0; i < 4; ++i)
        handles[i].reset();
    EXPECT_EQ(CMatrixRep::LiveCount(), 6);
    // After four releases slot s holds reps[3 - s], the most recent first; keeper, the four cached
    // and the one in use make six alive.
    for (unsigned int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(CMatrix::CachedRep(slot), reps[3 - slot]) << "slot " << slot;

    // The fifth release shifts every entry down; reps[0], in slot 3, has nowhere to go and is
    // destroyed, so the live count falls from 6 to 5 and slot s now holds reps[4 - s].
    handles[4].reset();
    EXPECT_EQ(CMatrixRep::LiveCount(), 5); // keeper and four cached
    for (unsigned int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(CMatrix::CachedRep(slot), reps[4 - slot]) << "slot " << slot;
    EXPECT_EQ(CMatrix::RepsInUse(), 1);
}

TEST_F(MatrixCache, ReleasingTheLastInUseEmptiesTheCache)
{
    auto keeper = std::make_unique<CMatrix>(9, 9);
    // Each temporary is destroyed at the end of its statement and fills slots 0 to 2, while keeper
    // stays in use.
    for (unsigned int i = 1; i <= 3; ++i)
        CMatrix(2, i);
    EXPECT_NE(CMatrix::CachedRep(2), nullptr);
    EXPECT_EQ(CMatrixRep::LiveCount(), 4);
    // Dropping the in-use count to zero must also destroy every cached representation.
    keeper.reset();
    // The fixture's tear-down checks that nothing is alive and every slot empty.
}

TEST_F(MatrixCache, UnshareTakesTheFirstCachedRepresentationOfItsSize)
{
    CMatrix keeper(9, 9);
    auto older = std::make_unique<CMatrix>(2, 2);
    auto newer = std::make_unique<CMatrix>(2, 2);
    auto other = std::make_unique<CMatrix>(2, 3);
    const CMatrixRep* pOlder = older->Rep();
    const CMatrixRep* pNewer = newer->Rep();
    const CMatrixRep* pOther = other->Rep();
    // Released oldest first, so other ends in slot 0, newer in slot 1 and older in slot 2.
    older.reset();
    newer.reset();
    other.reset();
    // slots: other 2x3, newer 2x2, older 2x2
    EXPECT_EQ(CMatrixRep::LiveCount(), 4);

    // Same rows, other columns: passed over.
    CMatrix a(2, 2, 5.0);
    CMatrix b = a;
    // Unsharing needs a 2 x 2 representation. The search from slot 0 passes the 2 x 3 one and
    // takes newer in slot 1, the first match, leaving older cached, and a's values are copied in
    // before the write.
    b.At(0, 0) = 1.0;
    EXPECT_EQ(b.Rep(), pNewer);
    EXPECT_EQ(b.Rep()->m_nRefs, 1);
    EXPECT_EQ(b.Rep()->m_data, (std::vector<double>{1.0, 5.0, 5.0, 5.0}));
    // The slot taken stays empty; the others keep their places.
    EXPECT_EQ(CMatrix::CachedRep(0), pOther);
    EXPECT_EQ(CMatrix::CachedRep(1), nullptr);
    EXPECT_EQ(CMatrix::CachedRep(2), pOlder);
    EXPECT_EQ(CMatrix::RepsInUse(), 3);

    // Same columns as one cached, same rows as none: a new representation.
    CMatrix c(3, 2, 2.0);
    CMatrix d = c;
    const int live = CMatrixRep::LiveCount();
    // No 3 x 2 representation is cached, so the write allocates a new one, raising the live count
    // by one and leaving the cached entries in place.
    d.At(2, 1) = 0.0;
    EXPECT_EQ(CMatrixRep::LiveCount(), live + 1);
    EXPECT_EQ(CMatrix::CachedRep(0), pOther);
    EXPECT_EQ(CMatrix::CachedRep(2), pOlder);
    EXPECT_EQ(d.Rep()->m_data, (std::vector<double>{2.0, 2.0, 2.0, 2.0, 2.0, 0.0}));
}

// ---------------------------------------------------------------------------
// Singular value decomposition

TEST_F(MatrixSvd, SmallMatricesReconstruct)
{
    // Square roots of 45, 5 and 2. For {{3, 0}, {4, 5}}, A^T A = {{25, 20}, {20, 25}}, with
    // eigenvalues 45 and 5. For the 2x3 wide case A A^T = {{2, 0}, {0, 1}}, giving sqrt 2, 1 and a
    // zero.
    const double r45 = 6.708203932499369, r5 = 2.23606797749979, r2 = 1.4142135623730951;
    struct Case {
        const char* name;
        Rows a;
        std::vector<double> sorted; // expected singular values, ascending; empty: not checked
    } cases[] = {
        {"1x1 negative", {{-4}}, {4}},
        {"2x2", {{3, 0}, {4, 5}}, {r5, r45}},
        {"2x2 full", {{1, 2}, {3, 4}}, {0.3659661906262571, 5.464985704219043}},
        {"3x2", {{1, 2}, {3, 4}, {5, 6}}, {0.5143005806586431, 9.525518091565107}},
        {"3x3 with a double value", {{2, 0, 0}, {0, 3, 4}, {0, 4, -3}}, {2, 5, 5}},
        {"3x3 rank one", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, {0, 0, 14}},
        {"4x3 orthogonal columns", {{1, 2, 3}, {1, -2, 3}, {1, 2, -3}, {1, -2, -3}}, {2, 4, 6}},
        {"2x3 wide", {{1, 0, 1}, {0, 1, 0}}, {0, 1, r2}},
        {"3x3 zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
        {"6x6",
         {{4, -1, 2, 0, 3, 1},
          {-2, 5, 1, 7, 0, -3},
          {1, 1, -6, 2, 2, 0},
          {0, 3, 2, -1, 8, 4},
          {5, 0, -2, 3, 1, 9},
          {2, -4, 0, 1, -5, 3}},
         {}},
        {"12x6 conic rows",
         ConicRows({{212, 95}, {260, 140}, {281, 207}, {255, 280}, {190, 318}, {118, 301},
                    {70, 248}, {61, 170}, {98, 108}, {151, 80}, {236, 118}, {84, 281}}),
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // u is both input and output: SVD replaces it with U, so the original rows stay in k.a for
        // the checks.
        CMatrix u = MakeMatrix(k.a);
        // V starts 1 x 1 and must be resized to n x n by SVD.
        CMatrix v(1, 1);
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        ExpectDecomposition(k.a, u, v, w);
        if (!k.sorted.empty()) {
            std::vector<double> sorted = w;
            // w is unsorted, so it is sorted before comparison with the ascending expectations.
            // Tolerance scales with the largest expected value, for example 1e-12 * 14 in the
            // rank-one case.
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted.size(), k.sorted.size());
            for (size_t i = 0; i < sorted.size(); ++i)
                EXPECT_NEAR(sorted[i], k.sorted[i], 1e-12 * std::max(1.0, k.sorted.back())) << "value " << i;
        }
    }
}

// Rows of points on the ellipse 9(x-100)^2 + 25(y-80)^2 = 22500 lie in a
// five-dimensional subspace: one singular value is zero and its column of V
// is the conic (9, 0, 25, -1800, -4000, 227500), up to scale.
TEST_F(MatrixSvd, NullSpaceOfPointsOnAnEllipse)
{
    const std::vector<std::pair<double, double>> onEllipse = {
        {150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50}, {70, 104}, {130, 56}, {70, 56}};
    // The ellipse equation expands to 9x^2 + 25y^2 - 1800x - 4000y + 227500 = 0; divided by 9, its
    // first coefficient becomes 1 and the rest become 25/9, -200, -4000/9 and 227500/9.
    const double conic[6] = {1.0, 0.0, 25.0 / 9.0, -200.0, -4000.0 / 9.0, 227500.0 / 9.0};
    struct Case {
        const char* name;
        size_t nPoints;
    } cases[] = {{"5x6, fewer rows than columns", 5}, {"6x6", 6}, {"8x6", 8}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Takes the first nPoints points. Five rows for six columns still have rank 5, so every
        // case has exactly one zero value.
        const Rows a = ConicRows({onEllipse.begin(), onEllipse.begin() + static_cast<long>(k.nPoints)});
        CMatrix u = MakeMatrix(a);
        CMatrix v(6, 6);
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        // The looser relTol allows for elements up to 150^2 = 22500, a tolerance of about 2.25e-7.
        ExpectDecomposition(a, u, v, w, 1e-11);

        const double wMax = *std::max_element(w.begin(), w.end());
        std::vector<unsigned int> zeros;
        for (unsigned int j = 0; j < 6; ++j)
            if (w[j] < 1e-12 * wMax)
                zeros.push_back(j);
        ASSERT_EQ(zeros.size(), 1u);
        const unsigned int z = zeros[0];
        for (unsigned int j = 0; j < 6; ++j) {
            if (j != z) {
                EXPECT_GT(w[j], 1e-8 * wMax) << "value " << j;
            }
        }

        // Dividing V's column by its first entry removes the arbitrary sign and scale before
        // comparing it with the conic, so that entry must be clearly non-zero.
        const double v0 = v.At(0, z);
        ASSERT_GT(std::fabs(v0), 1e-6);
        for (unsigned int r = 0; r < 6; ++r)
            EXPECT_NEAR(v.At(r, z) / v0, conic[r], 1e-6 * std::max(1.0, std::fabs(conic[r]))) << "row " << r;
    }
}

// A column of zeros, or of values below the decomposition's threshold, gives
// a zero singular value whose right singular vector is that column's axis.
// The first column's Householder step is skipped outright, so its value is
// exactly 0 at its own index.
TEST_F(MatrixSvd, ZeroColumnGivesZeroValue)
{
    struct Case {
        const char* name;
        unsigned int column;
        double tiny; // what the column holds
    } cases[] = {
        {"first column zero", 0, 0.0},
        {"middle column zero", 1, 0.0},
        {"last column zero", 2, 0.0},
        {"first column below the threshold", 0, 1e-13},
    };
    const Rows base = {{3, 1, -2}, {1, 4, 0}, {-2, 0, 5}, {2, 2, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rows a = base;
        for (auto& row : a)
            row[k.column] = k.tiny;
        CMatrix u = MakeMatrix(a);
        CMatrix v(3, 3);
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        ExpectDecomposition(a, u, v, w);

        // The smallest value is found by index, since w is not sorted.
        unsigned int z = 0;
        for (unsigned int j = 1; j < 3; ++j)
            if (w[j] < w[z])
                z = j;
        EXPECT_LT(w[z], 1e-12);
        for (unsigned int j = 0; j < 3; ++j) {
            if (j != z) {
                // The other two values stay well above zero, so the zero one is unambiguous.
                EXPECT_GT(w[j], 0.5);
            }
        }
        for (unsigned int r = 0; r < 3; ++r)
            EXPECT_NEAR(std::fabs(v.At(r, z)), r == k.column ? 1.0 : 0.0, 1e-12) << "row " << r;
        if (k.column == 0) {
            EXPECT_EQ(z, 0u);
            EXPECT_EQ(w[0], 0.0);
        }
    }
}

// A diagonal matrix is already bidiagonal with nothing to cancel: its values
// come out as the magnitudes of the diagonal in the diagonal's order, not
// sorted, equal values kept in place, signs moved into V.
TEST_F(MatrixSvd, ValuesAreLeftUnsortedAndNonNegative)
{
    struct Case {
        const char* name;
        std::vector<double> diagonal;
    } cases[] = {
        {"unsorted", {1, 3, 2}},
        {"two equal values", {2, 2, 1}},
        {"negative entries", {-2, 1, -5}},
        {"descending", {9, 4, 0.5}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t n = k.diagonal.size();
        // Square diagonal matrices with the case's entries on the diagonal.
        Rows a(n, std::vector<double>(n, 0.0));
        for (size_t i = 0; i < n; ++i)
            a[i][i] = k.diagonal[i];
        CMatrix u = MakeMatrix(a);
        CMatrix v(static_cast<unsigned int>(n), static_cast<unsigned int>(n));
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        ExpectDecomposition(a, u, v, w);
        for (size_t i = 0; i < n; ++i) {
            // Exact equality: {-2, 1, -5} must give w = {2, 1, 5} in that order, and V's column i
            // must be the i-th unit vector up to sign.
            EXPECT_EQ(w[i], std::fabs(k.diagonal[i])) << "value " << i;
            for (size_t r = 0; r < n; ++r)
                EXPECT_EQ(std::fabs(v.At(static_cast<unsigned int>(r), static_cast<unsigned int>(i))),
                          r == i ? 1.0 : 0.0);
        }
    }
}

TEST_F(MatrixSvd, NonFiniteResultsAreFailures)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Rows a;
    } cases[] = {
        {"NaN", {{1, 2}, {nan, 4}, {5, 6}}},
        {"infinity", {{1, inf}, {3, 4}}},
        {"minus infinity", {{-inf, 0}, {0, 1}}},
        {"NaN in the only element", {{nan}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CMatrix u = MakeMatrix(k.a);
        // V is 2 x 2 for every input because only the return value is checked.
        CMatrix v(2, 2);
        std::vector<double> w;
        EXPECT_FALSE(u.SVD(v, w));
    }
}

// Values so large that the shift overflows may fail, but a success always
// carries finite values.
TEST_F(MatrixSvd, OverflowIsNeverReportedAsSuccessWithNonFiniteValues)
{
    // Squares of elements near 1e300 exceed the double range of about 1.8e308.
    const Rows a = {{1e300, 2e300, -1e300}, {3e300, -1e300, 2e300}, {-2e300, 1e300, 1e300}};
    CMatrix u = MakeMatrix(a);
    CMatrix v(3, 3);
    std::vector<double> w;
    // A false result is allowed; only a reported success is checked for finite values.
    if (u.SVD(v, w)) {
        for (double x : w)
            EXPECT_TRUE(std::isfinite(x));
        for (const double x : v.Rep()->m_data)
            EXPECT_TRUE(std::isfinite(x));
        for (const double x : u.Rep()->m_data)
            EXPECT_TRUE(std::isfinite(x));
    }
}

TEST_F(MatrixSvd, ResultsAreSizedAndSharedInputsKept)
{
    const Rows a = {{2, -1, 0}, {1, 3, 1}, {0, 1, 4}, {1, 0, 1}};
    struct Case {
        const char* name;
        unsigned int vRows, vCols;
        bool shareV;
        size_t wSize;
    } cases[] = {
        {"v of the right size", 3, 3, false, 3},
        {"v too small, w empty", 1, 2, false, 0},
        {"v too large, w too long", 5, 4, false, 9},
        {"v empty", 0, 0, false, 3},
        {"v shared with another handle", 3, 3, true, 3},
        {"v shared and of another size", 2, 5, true, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const CMatrix original = MakeMatrix(a);
        // u starts sharing original's representation, so SVD must unshare it before writing U;
        // original's elements are compared afterwards.
        CMatrix u = original;
        CMatrix v(k.vRows, k.vCols, 7.0);
        CMatrix vOther = v;
        // vOther shares v only in the shareV cases; otherwise it is reassigned, leaving v the only
        // owner.
        if (!k.shareV)
            vOther = CMatrix(1, 1);
        // w starts at several lengths filled with -1, so a leftover entry would fail the
        // non-negative check in ExpectDecomposition.
        std::vector<double> w(k.wSize, -1.0);

        ASSERT_TRUE(u.SVD(v, w));
        ExpectDecomposition(a, u, v, w);
        EXPECT_NE(u.Rep(), original.Rep());
        for (unsigned int r = 0; r < 4; ++r)
            for (unsigned int c = 0; c < 3; ++c)
                EXPECT_EQ(original.At(r, c), a[r][c]);
        if (k.shareV) {
            // A shared V is unshared rather than written through: vOther keeps its shape and its
            // 7.0 values.
            EXPECT_NE(v.Rep(), vOther.Rep());
            EXPECT_EQ(vOther.Rows(), k.vRows);
            EXPECT_EQ(vOther.Rep()->m_data, std::vector<double>(size_t{k.vRows} * k.vCols, 7.0));
        }
    }
}

TEST_F(MatrixSvd, EmptyAndDegenerateShapes)
{
    {
        CMatrix u(0, 0);
        CMatrix v(2, 2);
        std::vector<double> w(3, 1.0);
        // A 0 x 0 input succeeds, empties w from three values and resizes V to zero rows.
        ASSERT_TRUE(u.SVD(v, w));
        EXPECT_TRUE(w.empty());
        EXPECT_EQ(v.Rows(), 0u);
    }
    {
        // No rows: every value is 0 and V is orthogonal.
        CMatrix u(0, 3);
        CMatrix v(3, 3);
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        EXPECT_EQ(w, std::vector<double>(3, 0.0));
        for (unsigned int i = 0; i < 3; ++i)
            for (unsigned int j = 0; j < 3; ++j) {
                double vtv = 0.0;
                for (unsigned int k = 0; k < 3; ++k)
                    vtv += v.At(k, i) * v.At(k, j);
                EXPECT_NEAR(vtv, i == j ? 1.0 : 0.0, 1e-15);
            }
    }
    {
        // One row: one non-zero value, its length.
        const Rows a = {{3, 0, 4}};
        CMatrix u = MakeMatrix(a);
        CMatrix v(3, 3);
        std::vector<double> w;
        ASSERT_TRUE(u.SVD(v, w));
        ExpectDecomposition(a, u, v, w);
        // After sorting, the length 5 of (3, 0, 4) comes last and both other values are 0.
        std::sort(w.begin(), w.end());
        EXPECT_NEAR(w[2], 5.0, 1e-14);
        EXPECT_NEAR(w[1], 0.0, 1e-14);
    }
}

TEST_F(MatrixSvd, DecomposingIntoItselfIsRefused)
{
    CMatrix a(2, 2, 1.0);
    std::vector<double> w;
    // Passing the same handle as the matrix and as V is refused with false.
    EXPECT_FALSE(a.SVD(a, w));
}
