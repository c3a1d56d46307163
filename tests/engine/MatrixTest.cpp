#include "engine/Matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Every test leaves the matrix cache as it found it: nothing in use, nothing
// cached, nothing alive.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ExpectCacheEmpty(); }
    void TearDown() override { ExpectCacheEmpty(); }

    static void ExpectCacheEmpty()
    {
        EXPECT_EQ(CMatrix::RepsInUse(), 0);
        EXPECT_EQ(CMatrixRep::LiveCount(), 0);
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_EQ(CMatrix::CachedRep(i), nullptr) << "slot " << i;
    }
};

using MatrixElements = MatrixTest;
using MatrixCache = MatrixTest;

} // namespace

// ---------------------------------------------------------------------------
// Elements and copy on write

TEST_F(MatrixElements, NewMatrixIsFilledAndStoredByRows)
{
    CMatrix m(2, 3, 1.5);
    EXPECT_EQ(m.Rows(), 2u);
    EXPECT_EQ(m.Cols(), 3u);
    EXPECT_EQ(m.Rep()->m_nRefs, 1);
    EXPECT_EQ(m.Rep()->m_data, std::vector<double>(6, 1.5));

    m.At(1, 0) = 7.0;
    m.At(0, 2) = -2.0;
    EXPECT_EQ(m.Rep()->m_data, (std::vector<double>{1.5, 1.5, -2.0, 7.0, 1.5, 1.5}));
    const CMatrix& cm = m;
    EXPECT_EQ(cm.At(1, 0), 7.0);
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
    EXPECT_THROW(empty.At(0, 0), std::out_of_range);
}

TEST_F(MatrixElements, CopiesShareUntilOneWrites)
{
    CMatrix a(2, 2, 3.0);
    CMatrix b = a;
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    EXPECT_EQ(CMatrix::RepsInUse(), 1);

    // Reading through a writable reference does not copy.
    const double x = b.At(1, 1);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(a.Rep(), b.Rep());

    const CMatrixRep* shared = a.Rep();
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
        {"element from element", [](CMatrix& a, CMatrix& b) { b.At(0, 1) = a.At(0, 0); }, {2.0, 2.0, 2.0}},
    };
    for (const auto& k : cases) {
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
    b = a;
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    EXPECT_EQ(b.Rows(), 2u);
    EXPECT_EQ(CMatrix::RepsInUse(), 1);

    b = b; // assigning a handle to itself keeps it
    EXPECT_EQ(a.Rep()->m_nRefs, 2);
    EXPECT_EQ(b.At(1, 1), 1.0);
}

// ---------------------------------------------------------------------------
// Representation cache

TEST_F(MatrixCache, FreedRepresentationsWaitMostRecentFirst)
{
    CMatrix keeper(9, 9);
    auto first = std::make_unique<CMatrix>(1, 1);
    auto second = std::make_unique<CMatrix>(1, 2);
    const CMatrixRep* pFirst = first->Rep();
    const CMatrixRep* pSecond = second->Rep();
    EXPECT_EQ(CMatrix::RepsInUse(), 3);

    first.reset();
    EXPECT_EQ(CMatrix::RepsInUse(), 2);
    EXPECT_EQ(CMatrix::CachedRep(0), pFirst);
    second.reset();
    EXPECT_EQ(CMatrix::RepsInUse(), 1);
    EXPECT_EQ(CMatrix::CachedRep(0), pSecond);
    EXPECT_EQ(CMatrix::CachedRep(1), pFirst);
    EXPECT_EQ(CMatrix::CachedRep(2), nullptr);
    EXPECT_EQ(CMatrixRep::LiveCount(), 3);
}

TEST_F(MatrixCache, FifthFreedPushesTheOldestOutAndDestroysIt)
{
    CMatrix keeper(9, 9);
    std::vector<std::unique_ptr<CMatrix>> handles;
    std::vector<const CMatrixRep*> reps;
    for (unsigned int i = 1; i <= 5; ++i) {
        handles.push_back(std::make_unique<CMatrix>(1, i));
        reps.push_back(handles.back()->Rep());
    }
    for (int i = 0; i < 4; ++i)
        handles[i].reset();
    EXPECT_EQ(CMatrixRep::LiveCount(), 6);
    for (unsigned int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(CMatrix::CachedRep(slot), reps[3 - slot]) << "slot " << slot;

    handles[4].reset();
    EXPECT_EQ(CMatrixRep::LiveCount(), 5); // keeper and four cached
    for (unsigned int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(CMatrix::CachedRep(slot), reps[4 - slot]) << "slot " << slot;
    EXPECT_EQ(CMatrix::RepsInUse(), 1);
}

TEST_F(MatrixCache, ReleasingTheLastInUseEmptiesTheCache)
{
    auto keeper = std::make_unique<CMatrix>(9, 9);
    for (unsigned int i = 1; i <= 3; ++i)
        CMatrix(2, i);
    EXPECT_NE(CMatrix::CachedRep(2), nullptr);
    EXPECT_EQ(CMatrixRep::LiveCount(), 4);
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
    older.reset();
    newer.reset();
    other.reset();
    // slots: other 2x3, newer 2x2, older 2x2
    EXPECT_EQ(CMatrixRep::LiveCount(), 4);

    // Same rows, other columns: passed over.
    CMatrix a(2, 2, 5.0);
    CMatrix b = a;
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
    d.At(2, 1) = 0.0;
    EXPECT_EQ(CMatrixRep::LiveCount(), live + 1);
    EXPECT_EQ(CMatrix::CachedRep(0), pOther);
    EXPECT_EQ(CMatrix::CachedRep(2), pOlder);
    EXPECT_EQ(d.Rep()->m_data, (std::vector<double>{2.0, 2.0, 2.0, 2.0, 2.0, 0.0}));
}
