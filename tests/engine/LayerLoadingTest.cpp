// Loading the layer files that a scenario's layer groups name, from the
// "Calques" folder beside the program.

#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"

#include "tests/support/Bytes.h"
#include "tests/support/HostedRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace testbytes;
namespace fs = std::filesystem;

namespace {

// A layer file as layer preparation writes it, with its own name and first
// point, the key stored as 99 (loading replaces it), and no picture.
Bytes LayerFile(const std::string& name, int32_t x)
{
    return Concat({Int(99), Str(name), Str("12"), Int(1), Double(4.0), Word(1), NewClass(1, "CMyPoint"), Int(1),
                   Int(1), Str("P1"), Str("Point significatif du calque."), Int(x), Int(7), Dword(0)});
}

class LayerLoading : public ::testing::Test, protected HostedRunner {
protected:
    void SetUp() override
    {
        m_calques = fs::path(ProgramFolder()) / kFolderCalques;
        probe.m_pScenario = &scenario;
    }

    void TearDown() override
    {
        fs::current_path(ProgramFolder());
        std::error_code ec;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            fs::remove(*it, ec);
        // The folder is made by these tests, perhaps by another of them
        // running beside this one: the last to finish removes it, empty.
        fs::remove(m_calques, ec);
    }

    // Names of this process's own files: test programs may run side by side
    // and share the folder.
    static std::string N(const std::string& name)
    {
        return "layer_tests_" + std::to_string(::getpid()) + "_" + name;
    }

    // Writes a file, named in UTF-8, that the test removes again. A test
    // running beside this one may remove the "Calques" folder while it is
    // empty, so the folder is made again when the file cannot be opened.
    void Put(const fs::path& path, const Bytes& bytes)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::error_code ec;
            fs::create_directory(m_calques, ec);
            std::ofstream out(path, std::ios::binary);
            if (!out)
                continue;
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            m_made.push_back(path);
            return;
        }
        FAIL() << "cannot write " << path;
    }
    void PutLayer(const std::string& fileName, const std::string& layerName, int32_t x)
    {
        Put(m_calques / fileName, LayerFile(layerName, x));
    }

    void Group(int32_t id, std::vector<std::string> files)
    {
        auto group = std::make_unique<CLayerList>();
        group->m_nId = id;
        group->m_nFiles = int32_t(files.size());
        group->m_files = std::move(files);
        scenario.m_layerLists.AddTail(std::move(group));
    }

    struct Loaded {
        int32_t key;
        std::string name;
        int32_t x;
        friend bool operator==(const Loaded&, const Loaded&) = default;
    };
    std::vector<Loaded> LoadedLayers() const
    {
        std::vector<Loaded> loaded;
        for (const auto& layer : probe.m_layers)
            loaded.push_back({layer->m_nKey, layer->m_strName, layer->m_points.front()->m_pt.x});
        return loaded;
    }

    fs::path m_calques;
    std::vector<fs::path> m_made;
    CScenario scenario;
};

} // namespace

TEST_F(LayerLoading, KeysAreTheGroupIdTimes256PlusThePositionInTheGroup)
{
    PutLayer(N("a.lay"), "A", 1);
    PutLayer(N("b.lay"), "B", 2);
    PutLayer(N("c.lay"), "C", 3);
    Group(1, {N("a.lay"), N("b.lay")});
    Group(2, {N("c.lay"), N("a.lay")});
    Group(3, {}); // a group without files loads nothing

    ASSERT_TRUE(probe.LoadLayers());
    std::vector<Loaded> expected = {{257, "A", 1}, {258, "B", 2}, {513, "C", 3}, {514, "A", 1}};
    EXPECT_EQ(LoadedLayers(), expected);
    EXPECT_EQ(fs::current_path(), m_calques);
    // The wait message stood while the files loaded.
    EXPECT_EQ(prompts.Waits(), std::vector<std::string>{"Chargement des calques..."});
    EXPECT_EQ(prompts.WaitsUp(), 0);
}

TEST_F(LayerLoading, AMissingFileStopsTheLoadingAfterTheLayersBeforeIt)
{
    PutLayer(N("a.lay"), "A", 1);
    PutLayer(N("b.lay"), "B", 2);
    Group(1, {N("a.lay"), N("b.lay")});
    Group(2, {N("b.lay"), N("missing.lay"), N("a.lay")});

    EXPECT_FALSE(probe.LoadLayers());
    std::vector<Loaded> expected = {{257, "A", 1}, {258, "B", 2}, {513, "B", 2}};
    EXPECT_EQ(LoadedLayers(), expected);
    EXPECT_EQ(prompts.Waits().size(), 1u);
    EXPECT_EQ(prompts.WaitsUp(), 0); // gone with the failure too
}

TEST_F(LayerLoading, ADamagedFileIsAFailedLoad)
{
    PutLayer(N("a.lay"), "A", 1);
    Bytes cut = LayerFile("B", 2);
    cut.resize(cut.size() - 1);
    Put(m_calques / N("cut.lay"), cut);
    Group(4, {N("a.lay"), N("cut.lay"), N("a.lay")});

    EXPECT_FALSE(probe.LoadLayers());
    std::vector<Loaded> expected = {{1025, "A", 1}};
    EXPECT_EQ(LoadedLayers(), expected);
}

// Names are stored in code page 1252; the file on disk is named in UTF-8.
TEST_F(LayerLoading, NamesAreConvertedFromTheirCodePage)
{
    PutLayer(N("Tig\xC3\xA9.lay"), "Tig\xE9", 5);
    Group(1, {N("Tig\xE9.lay")});
    ASSERT_TRUE(probe.LoadLayers());
    std::vector<Loaded> expected = {{257, "Tig\xE9", 5}};
    EXPECT_EQ(LoadedLayers(), expected);
}

// Each refused name points at a real layer file outside "Calques", or at a
// file whose name is plain here but not where scenarios are written, so only
// the refusal keeps it from loading.
TEST_F(LayerLoading, NamesThatAreNotPlainFileNamesAreAFailedLoad)
{
    PutLayer(N("a.lay"), "A", 1);
    const fs::path outside = fs::path(ProgramFolder()) / N("outside.lay");
    Put(outside, LayerFile("OUT", 9));
    fs::create_directory(m_calques / N("sub"));
    m_made.push_back(m_calques / N("sub")); // removed after the file in it
    PutLayer(N("sub") + "/in.lay", "IN", 8);
    PutLayer(N("sub") + "\\in.lay", "IN", 8);
    PutLayer("..\\" + N("outside.lay"), "OUT", 9);
    PutLayer("C:" + N("a.lay"), "A", 1);

    const std::string names[] = {
        "../" + N("outside.lay"),
        outside.string(),
        N("sub") + "/in.lay",
        N("sub") + "\\in.lay",
        "..\\" + N("outside.lay"),
        "C:" + N("a.lay"),
        "",
        ".",
        "..",
        N("a.lay") + std::string(1, '\0') + "x",
    };
    for (const auto& name : names) {
        probe.m_layers.clear();
        scenario.m_layerLists.clear();
        Group(1, {N("a.lay"), name});
        EXPECT_FALSE(probe.LoadLayers()) << name;
        std::vector<Loaded> expected = {{257, "A", 1}};
        EXPECT_EQ(LoadedLayers(), expected) << name;
    }
}
