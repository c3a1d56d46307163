// Every save the programs make goes through the one path that writes beside
// the target and renames: a write that fails part-way leaves the old file
// as it was and no temporary beside it, and a document save tells the user.

#include "engine/Layer.h"
#include "measuring/KalvorDoc.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/image/Image.h"
#include "platform/ui/Document.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kChunk = size_t(1) << 16; // the size in which the safe path writes

template <class T>
Bytes Written(T& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.Buffer();
}

void AddPoints(CScenario& scenario, int count)
{
    for (int i = 1; i <= count; ++i) {
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = i;
        p->m_strName = "P" + std::to_string(i);
        p->m_strText = "Point de reference numero " + std::to_string(i);
        p->m_pt = {i, 2 * i};
        scenario.m_points.AddTail(std::move(p));
    }
}

// The editor's document: its file is the scenario's own serialisation.
class ScenarioDoc : public CDocument {
public:
    CScenario m_scenario;
    void Serialize(CArchive& ar) override { m_scenario.Serialize(ar); }
};

// One kind of save, made big enough to be written in several chunks.
struct SaveKind {
    const char* name;
    const char* file;
    bool tellsUser; // a document save reports its failure itself
    // Prepares what is saved; gives the bytes a successful save writes.
    std::function<Bytes()> prepare;
    // Saves to the path; true when the save says it succeeded.
    std::function<bool(const std::string&)> save;
};

class SaveFault : public ::testing::Test {
protected:
    void TearDown() override { SetWriteFaultHook(nullptr); }

    // A document's save: modified before it, still modified after it only
    // when it failed.
    static std::function<bool(const std::string&)> DocumentSave(CDocument& doc)
    {
        return [&doc](const std::string& path) {
            doc.SetModifiedFlag(true);
            const bool ok = doc.OnSaveDocument(QFile::decodeName(path.c_str()));
            EXPECT_EQ(doc.IsModified(), !ok);
            return ok;
        };
    }

    std::vector<SaveKind> Kinds()
    {
        return {
            {"measurement", "mesure.kvr", true,
             [this] {
                 kalvor::test::StoredMeasurement stored;
                 stored.patient = "Dupont";
                 stored.date = 984614400;
                 kalvor::test::ReadStored(m_kvr, stored);
                 AddPoints(m_kvr.m_scenario, 4000);
                 return Written(m_kvr);
             },
             DocumentSave(m_kvr)},
            {"scenario", "scenario.sce", true,
             [this] {
                 AddPoints(m_sce.m_scenario, 4000);
                 return Written(m_sce.m_scenario);
             },
             DocumentSave(m_sce)},
            {"layer", "Tige_12_1Pts.lay", false,
             [this] {
                 m_layer.m_points.AddTail(std::make_unique<CMyPoint>());
                 m_layer.m_picture.Create(2000, 1000, 1);
                 m_layer.m_picture.SetTransparentColor(0, true);
                 return Written(m_layer);
             },
             [this](const std::string& path) { return m_layer.WriteToFile(path); }},
            {"capture", "Capture.bmp", false,
             [this] {
                 m_capture.Create(300, 300, 24);
                 return m_capture.EncodeBmp();
             },
             [this](const std::string& path) { return m_capture.Save(path); }},
        };
    }

    CKalvorDoc m_kvr;
    ScenarioDoc m_sce;
    CLayer m_layer;
    CImage m_capture;
};

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

Bytes Contents(const fs::path& path)
{
    return ReadWholeFile(path.string(), size_t(16) << 20);
}

TEST_F(SaveFault, AWriteThatFailsPartWayKeepsTheOldFileAndLeavesNoTemporary)
{
    const Bytes old = {'a', 'n', 'c', 'i', 'e', 'n'};
    for (const SaveKind& kind : Kinds()) {
        const Bytes expected = kind.prepare();
        ASSERT_GT(expected.size(), 2 * kChunk) << kind.name;
        // Before the first byte, after the first chunk, and once everything
        // is written but before the new file takes the old one's place.
        for (size_t failAt : {size_t(0), kChunk, expected.size()}) {
            SCOPED_TRACE(std::string(kind.name) + ", failing at byte " + std::to_string(failAt));
            QTemporaryDir dir;
            const fs::path target = fs::path(dir.path().toStdString()) / kind.file;
            WriteFileReplacing(target.string(), old);

            MessageRecorder messages;
            size_t reached = 0;
            SetWriteFaultHook([&](size_t written) {
                reached = std::max(reached, written);
                return written < failAt;
            });
            EXPECT_FALSE(kind.save(target.string()));
            SetWriteFaultHook(nullptr);

            EXPECT_EQ(reached, failAt) << "the fault was not reached where it was set";
            EXPECT_EQ(Contents(target), old);
            EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{kind.file});
            if (kind.tellsUser) {
                ASSERT_EQ(messages.Count(), 1);
                EXPECT_TRUE(messages.Last().startsWith("Impossible d'enregistrer le document"))
                    << messages.Last().toStdString();
            } else {
                EXPECT_EQ(messages.Count(), 0);
            }
        }

        // Without the fault the same save replaces the file whole.
        QTemporaryDir dir;
        const fs::path target = fs::path(dir.path().toStdString()) / kind.file;
        WriteFileReplacing(target.string(), old);
        MessageRecorder messages;
        EXPECT_TRUE(kind.save(target.string())) << kind.name;
        EXPECT_EQ(Contents(target), expected) << kind.name;
        EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{kind.file}) << kind.name;
        EXPECT_EQ(messages.Count(), 0) << kind.name;
    }
}

// A file the user may not write stays as it is, bytes and mode, whatever
// save is aimed at it; one that may be written is replaced and keeps its
// mode. The superuser passes every permission test, but a file without any
// write bit is protected from it too, so the cases hold for any user.
TEST_F(SaveFault, AProtectedFileIsKeptAndAReplacedOneKeepsItsMode)
{
    const Bytes old = {'a', 'n', 'c', 'i', 'e', 'n'};
    const struct {
        fs::perms mode;
        bool replaced;
    } modes[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
        {fs::perms::owner_read, false},
        {fs::perms::owner_read | fs::perms::owner_write, true},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
             fs::perms::others_read | fs::perms::others_write,
         true},
    };
    for (const SaveKind& kind : Kinds()) {
        const Bytes expected = kind.prepare();
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(kind.name) + ", mode " + std::to_string(int(m.mode)));
            QTemporaryDir dir;
            const fs::path target = fs::path(dir.path().toStdString()) / kind.file;
            WriteFileReplacing(target.string(), old);
            fs::permissions(target, m.mode);

            MessageRecorder messages;
            EXPECT_EQ(kind.save(target.string()), m.replaced);
            EXPECT_EQ(Contents(target), m.replaced ? expected : old);
            EXPECT_EQ(fs::status(target).permissions(), m.mode);
            EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{kind.file});
            if (kind.tellsUser && !m.replaced) {
                ASSERT_EQ(messages.Count(), 1);
                EXPECT_TRUE(messages.Last().endsWith(QString::fromUtf8("L'accès au fichier est refusé.")))
                    << messages.Last().toStdString();
            } else {
                EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
            }
            fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

} // namespace
