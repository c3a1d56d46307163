// A layer group copied field by field: the copy's record is the source's,
// and the two groups share nothing afterwards.

#include "model/LayerList.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

using namespace testbytes;

namespace {

Bytes Record(const CLayerList& group)
{
    CArchive ar;
    ar.WriteObject(group);
    return ar.Buffer();
}

CLayerList Group(int32_t id, const std::string& name, std::vector<std::string> files)
{
    CLayerList g;
    g.m_nId = id;
    g.m_strName = name;
    g.m_strText = name + " text";
    g.m_files = std::move(files);
    g.m_nFiles = static_cast<int32_t>(g.m_files.size());
    return g;
}

} // namespace

TEST(LayerListCopy, TakesEveryFieldAndTheNamesInOrder)
{
    CLayerList source = Group(7, "TIGE", {"b_12_3Pts.lay", "a_14_3Pts.lay", "c_16_3Pts.lay"});
    source.m_nState = 1;
    source.m_nSelected = 2;
    source.m_dRotation = -12.5;
    source.m_nMirror = 1;
    source.m_nAnchorId = 4;
    source.m_nPoints = 6;
    source.m_nColour = 3;

    // Targets holding more names, fewer, or none: only the source's remain.
    for (std::vector<std::string> before :
         {std::vector<std::string>{}, {"x.lay"}, {"1.lay", "2.lay", "3.lay", "4.lay", "5.lay"}}) {
        CLayerList target = Group(99, "CUPULE", before);
        target.m_nPoints = 20;
        target.m_nColour = 5;
        target.CopyFrom(source);
        // The record written is the source's byte for byte, header included.
        EXPECT_EQ(Record(target), Record(source)) << before.size();
        EXPECT_EQ(target.m_files, (std::vector<std::string>{"b_12_3Pts.lay", "a_14_3Pts.lay", "c_16_3Pts.lay"}));
        EXPECT_EQ(target.m_nId, 7);
        EXPECT_EQ(target.m_strName, "TIGE");
        EXPECT_EQ(target.m_dRotation, -12.5);
        EXPECT_EQ(target.m_nPoints, 6);
        EXPECT_EQ(target.m_nColour, 3);
    }
}

TEST(LayerListCopy, LeavesTheSourceAloneAndSharesNoNames)
{
    CLayerList source = Group(1, "G", {"a.lay", "b.lay"});
    const Bytes sourceRecord = Record(source);
    CLayerList copy;
    copy.CopyFrom(source);
    EXPECT_EQ(Record(source), sourceRecord);

    copy.m_files.push_back("c.lay");
    copy.m_files[0] = "z.lay";
    EXPECT_EQ(source.m_files, (std::vector<std::string>{"a.lay", "b.lay"}));
    source.m_files.clear();
    EXPECT_EQ(copy.m_files, (std::vector<std::string>{"z.lay", "b.lay", "c.lay"}));

    // A group copied onto itself stays as it was.
    CLayerList self = Group(3, "S", {"s.lay"});
    const Bytes selfRecord = Record(self);
    self.CopyFrom(self);
    EXPECT_EQ(Record(self), selfRecord);
}
