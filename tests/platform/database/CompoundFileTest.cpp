// Compound documents: one stream written comes back whole, whatever its
// size (the large ones need the allocation table's extension), a stream
// kept in mini sectors is read as well, a document taken apart is written
// again with one stream changed and all else as it was, and damaged files
// are refused rather than followed into loops or past their end.

#include "platform/database/CompoundFile.h"
#include "platform/archive/SafeFile.h"
#include "tests/support/Bytes.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

using testbytes::Bytes;

namespace {

Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 7 + i / 251);
    return b;
}

void Put32(Bytes& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = uint8_t(v >> (8 * i));
}

TEST(CompoundFile, OneStreamComesBackWholeAtEverySize)
{
    // 4096 and below are padded to the mini-stream cutoff; 7.5 MB needs more
    // than the 109 allocation sectors the header lists.
    for (size_t size :
         {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(100000), size_t(7500000)}) {
        SCOPED_TRACE(size);
        const Bytes stream = Counting(size);
        const Bytes file = WriteCompoundFile(u"Workbook", stream);
        EXPECT_EQ(file.size() % 512, 0u);
        const auto back = ReadCompoundStream(file, u"workbook"); // names compare without case
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->size(), std::max(size, kCompoundMiniStreamCutoff));
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), back->begin()));
        EXPECT_TRUE(std::all_of(back->begin() + long(size), back->end(), [](uint8_t b) { return b == 0; }));
        EXPECT_FALSE(ReadCompoundStream(file, u"Book").has_value());
    }
}

// A version 3 file laid out by hand: sector 0 the directory, 1 the mini
// allocation table, 2 the mini stream (the root's), 3 the allocation table.
Bytes MiniStreamFile(const Bytes& data)
{
    Bytes f(5 * 512, 0);
    const uint8_t sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, f.begin());
    f[24] = 0x3E;
    f[26] = 3;
    f[28] = 0xFE;
    f[29] = 0xFF;
    f[30] = 9;
    f[32] = 6;
    Put32(f, 44, 1); // one allocation sector
    Put32(f, 48, 0); // directory
    Put32(f, 56, 4096);
    Put32(f, 60, 1); // mini allocation table
    Put32(f, 64, 1);
    Put32(f, 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        Put32(f, 76 + 4 * i, i == 0 ? 3 : 0xFFFFFFFF);
    auto entry = [&](size_t id, std::u16string name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        const size_t at = 512 + id * 128;
        for (size_t i = 0; i < name.size(); ++i)
            f[at + 2 * i] = uint8_t(name[i]);
        f[at + 64] = uint8_t(2 * (name.size() + 1));
        f[at + 66] = type;
        Put32(f, at + 68, 0xFFFFFFFF);
        Put32(f, at + 72, 0xFFFFFFFF);
        Put32(f, at + 76, child);
        Put32(f, at + 116, start);
        Put32(f, at + 120, size);
    };
    entry(0, u"Root Entry", 5, 1, 2, 512);
    entry(1, u"Workbook", 2, 0xFFFFFFFF, 0, uint32_t(data.size()));
    const size_t miniSectors = (data.size() + 63) / 64;
    for (size_t i = 0; i < 128; ++i)
        Put32(f, 2 * 512 + 4 * i,
              i + 1 < miniSectors    ? uint32_t(i + 1)
              : i + 1 == miniSectors ? 0xFFFFFFFE
                                     : 0xFFFFFFFF);
    std::copy(data.begin(), data.end(), f.begin() + 3 * 512);
    const uint32_t fat[] = {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFD};
    for (size_t i = 0; i < 128; ++i)
        Put32(f, 4 * 512 + 4 * i, i < 4 ? fat[i] : 0xFFFFFFFF);
    return f;
}

TEST(CompoundFile, AStreamInMiniSectorsIsRead)
{
    const Bytes data = Counting(300);
    const auto back = ReadCompoundStream(MiniStreamFile(data), u"Workbook");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, data);
}

// A document LibreOffice wrote: its workbook stream, small, in the mini
// stream, and four streams more. Its workbook replaced by one that stays
// small, one that needs ordinary sectors and one that needs the allocation
// table's extension, it is read by xlrd's own reader of compound documents
// with the same directory (names, kinds, tree) and every other stream byte
// for byte; taken apart again, it is written the same.
TEST(CompoundFile, ADocumentTakenApartIsWrittenAgainWithOneStreamChanged)
{
    const Bytes original = ReadWholeFile(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", 1 << 20);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kalvor-compound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "list.py") << R"(
import sys, hashlib
from xlrd import compdoc
doc = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open('/dev/null', 'w'))
for d in doc.dirlist:
    data = doc.get_named_stream(d.name) if d.etype == 2 and d.name != sys.argv[2] else b''
    print(d.name.encode('unicode_escape').decode(), d.etype, d.left_DID, d.right_DID, d.root_DID,
          hashlib.sha1(data).hexdigest())
if len(sys.argv) > 3:
    print(doc.get_named_stream(sys.argv[2]) == open(sys.argv[3], 'rb').read())
)";
    auto list = [&](const Bytes& file, const std::string& expected) {
        const std::string path = (dir / "doc.xls").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
        return RunCommand("/usr/bin/python3 " + ShellQuoted((dir / "list.py").string()) + " " + ShellQuoted(path) +
                          " Workbook " + (expected.empty() ? std::string() : ShellQuoted(expected)))
            .output;
    };
    const std::string before = list(original, {});
    ASSERT_NE(before.find("SummaryInformation"), std::string::npos) << before;

    const CompoundDocument doc = CompoundDocument::Read(original);
    ASSERT_NE(doc.Stream(u"WORKBOOK"), nullptr);
    const std::vector<std::u16string> others = {u"\x01"
                                                u"CompObj",
                                                u"\x01"
                                                u"Ole",
                                                u"\x05"
                                                u"SummaryInformation",
                                                u"\x05"
                                                u"DocumentSummaryInformation"};
    for (size_t size : {size_t(3000), size_t(5000), size_t(7500000)}) {
        SCOPED_TRACE(size);
        CompoundDocument changed = doc;
        const Bytes stream = Counting(size);
        ASSERT_TRUE(changed.ReplaceStream(u"Workbook", stream));
        const Bytes file = changed.Write();
        EXPECT_EQ(ReadCompoundStream(file, u"Workbook"), stream);
        for (const std::u16string& name : others)
            EXPECT_EQ(ReadCompoundStream(file, name), ReadCompoundStream(original, name));
        // The same directory, the same streams, and the new one as written.
        const std::string expected = (dir / "workbook.bin").string();
        std::ofstream(expected, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), long(stream.size()));
        EXPECT_EQ(list(file, expected), before + "True\n");
        EXPECT_EQ(CompoundDocument::Read(file).Write(), file);
    }
    EXPECT_FALSE(CompoundDocument(doc).ReplaceStream(u"Book", {}));
    std::filesystem::remove_all(dir);
}

TEST(CompoundFile, DamagedFilesAreRefused)
{
    // 40 sectors of stream (0-39), the directory in 40, the allocation
    // table in 41; sector n lies at (n + 1) x 512.
    const Bytes good = WriteCompoundFile(u"Workbook", Counting(20000));
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* cause;
        const char16_t* stream = u"Workbook";
    };
    const std::vector<Case> cases = {
        {"no signature", [](Bytes& f) { f[0] = 'X'; }, "pas un document composé"},
        {"a header alone", [](Bytes& f) { f.resize(100); }, "pas un document composé"},
        {"another byte order", [](Bytes& f) { f[28] = 0xFF; }, "ordre des octets"},
        {"an odd sector size", [](Bytes& f) { f[30] = 10; }, "taille de secteur"},
        {"an odd mini-stream cutoff", [](Bytes& f) { Put32(f, 56, 512); }, "mini-secteurs"},
        {"more allocation sectors than the file", [](Bytes& f) { Put32(f, 44, 1000); }, "table d'allocation"},
        // The stream's chain turns back on itself.
        {"a loop in a chain", [](Bytes& f) { Put32(f, 42 * 512 + 4 * 39, 0); }, "flux"},
        {"a chain beyond the table", [](Bytes& f) { Put32(f, 42 * 512 + 4 * 3, 5000); }, "flux"},
        {"a stream larger than its chain", [](Bytes& f) { Put32(f, 41 * 512 + 128 + 120, 30000); }, "flux"},
        {"a stream larger than the file", [](Bytes& f) { Put32(f, 41 * 512 + 128 + 120, 0x7FFFFFFF); },
         "taille du flux"},
        // Looked up under a name it does not hold, the tree is walked whole.
        {"a directory tree that loops", [](Bytes& f) { Put32(f, 41 * 512 + 128 + 68, 1); }, "arbre du répertoire",
         u"Book"},
        {"a file cut short", [](Bytes& f) { f.resize(f.size() - 1024); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.damage(file);
        try {
            ReadCompoundStream(file, c.stream);
            ADD_FAILURE() << "read";
        } catch (const CompoundFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        // Taken apart whole, the document is refused as well.
        EXPECT_THROW(CompoundDocument::Read(file), CompoundFileError);
    }

    // A second entry over the stream's sectors: read alone, each is whole,
    // but a document of both would hold more than its file.
    Bytes twice = good;
    std::copy(twice.begin() + 41 * 512 + 128, twice.begin() + 41 * 512 + 256, twice.begin() + 41 * 512 + 256);
    twice[41 * 512 + 256] = 'X';
    EXPECT_TRUE(ReadCompoundStream(twice, u"Workbook").has_value());
    try {
        CompoundDocument::Read(twice);
        ADD_FAILURE() << "read";
    } catch (const CompoundFileError& e) {
        EXPECT_NE(std::string(e.what()).find("chevauchent"), std::string::npos) << e.what();
    }
}

} // namespace
