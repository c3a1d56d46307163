/*
 * Checks a recent-file list that keeps absolute, cleaned paths, newest first, up to a fixed size.
 * Add moves a repeated path to the front, and the oldest path falls off when the list is full.
 * Remove and indexing ignore positions outside the list. WriteList and ReadList save and load the
 * list as numbered entries File1, File2 and so on, in the "Recent File List" section of a profile.
 */
#include "platform/settings/RecentFileList.h"

#include "SettingsFolder.h"

#include <QDir>

#include <vector>

namespace {

using RecentFiles = SettingsFolderTest;

// Builds the list from UTF-8 literals, so accented names compare equal to the list's own strings.
QStringList Paths(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromUtf8(n);
    return out;
}

} // namespace

// Example for "repeat in a full list": a, b, c, d gives d, c, b, a. Adding a again moves it to the
// front, giving a, d, c, b, and nothing is dropped because the count stays at 4. Paths such as
// "/m/x/../a", "/m//a" and "/m/./a" all clean to "/m/a", while a change in case makes a different
// file.
TEST(RecentFileList, AddKeepsTheMostRecentFirstWithinTheLimit)
{
    const struct {
        const char* name;
        int size;
        QStringList added;
        QStringList expected;
    } cases[] = {
        {"fills in order", 4, Paths({"/m/a", "/m/b", "/m/c"}), Paths({"/m/c", "/m/b", "/m/a"})},
        {"oldest falls off at 4", 4, Paths({"/m/a", "/m/b", "/m/c", "/m/d", "/m/e"}),
         Paths({"/m/e", "/m/d", "/m/c", "/m/b"})},
        {"oldest falls off at 10", 10,
         Paths({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10", "/11", "/12"}),
         Paths({"/12", "/11", "/10", "/9", "/8", "/7", "/6", "/5", "/4", "/3"})},
        {"repeat moves to the front", 4, Paths({"/m/a", "/m/b", "/m/c", "/m/a"}),
         Paths({"/m/a", "/m/c", "/m/b"})},
        {"repeat of the first changes nothing", 4, Paths({"/m/a", "/m/b", "/m/b"}), Paths({"/m/b", "/m/a"})},
        {"repeat in a full list keeps the others", 4, Paths({"/m/a", "/m/b", "/m/c", "/m/d", "/m/a"}),
         Paths({"/m/a", "/m/d", "/m/c", "/m/b"})},
        {"same file written differently", 4, Paths({"/m/x/../a", "/m/b", "/m//a", "/m/./a"}),
         Paths({"/m/a", "/m/b"})},
        {"case is part of the name", 4, Paths({"/m/A", "/m/a"}), Paths({"/m/a", "/m/A"})},
        {"empty names are ignored", 4, Paths({"/m/a", ""}), Paths({"/m/a"})},
        {"accents and blanks", 4, Paths({"/m/Épaule gauche.kvr"}), Paths({"/m/Épaule gauche.kvr"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecentFileList list(c.size);
        for (const QString& p : c.added)
            list.Add(p);
        EXPECT_EQ(list.Files(), c.expected);
        // The count may never pass the size given to the constructor.
        EXPECT_LE(list.GetCount(), list.GetSize());
    }
}

TEST(RecentFileList, RelativeNamesAreMadeAbsolute)
{
    CRecentFileList list(4);
    list.Add("Mesures/a.kvr");
    // A relative name is resolved against the current directory at the time Add is called.
    EXPECT_EQ(list[0], QDir::current().absoluteFilePath("Mesures/a.kvr"));
}

TEST(RecentFileList, RemoveTakesOutOneEntry)
{
    CRecentFileList list(4);
    for (const char* p : {"/m/a", "/m/b", "/m/c"})
        list.Add(p);
    // Removing index 1 from c, b, a takes out b. Index 2 is then past the end and -1 is negative,
    // so both removes do nothing, and reading index 5 gives an empty string.
    list.Remove(1);
    EXPECT_EQ(list.Files(), Paths({"/m/c", "/m/a"}));
    list.Remove(2);
    list.Remove(-1);
    EXPECT_EQ(list.Files(), Paths({"/m/c", "/m/a"}));
    EXPECT_EQ(list[5], QString());
}

TEST_F(RecentFiles, SavedAsNumberedEntriesAndReadBack)
{
    CProfile kalvor("Brenak", "Kalvor");
    CRecentFileList list(10);
    for (const char* p : {"/m/a.kvr", "/m/b.kvr", "C:\\Mesures\\c é.kvr"})
        list.Add(p);
    ASSERT_TRUE(list.WriteList(kalvor));

    // File1 holds the newest path and File3 the oldest, and the section lives under the company
    // and application keys of the user store.
    EXPECT_EQ(kalvor.GetProfileString("Recent File List", "File1"), list[0]);
    EXPECT_EQ(kalvor.GetProfileString("Recent File List", "File3"), "/m/a.kvr");
    EXPECT_TRUE(CRegistry::CurrentUser().KeyExists("Software\\Brenak\\Kalvor\\Recent File List"));

    CRecentFileList back(10);
    back.ReadList(CProfile("Brenak", "Kalvor"));
    EXPECT_EQ(back.Files(), list.Files());
}

TEST_F(RecentFiles, WritingAShorterListRemovesTheStaleEntries)
{
    CProfile kalvor("Brenak", "Kalvor");
    ASSERT_TRUE(kalvor.WriteProfileInt("Remnants", "ScaleType", 2));
    CRecentFileList list(10);
    for (const char* p : {"/m/a", "/m/b", "/m/c"})
        list.Add(p);
    ASSERT_TRUE(list.WriteList(kalvor));
    // Two removes at the front of c, b, a leave only a. The second write must clear File2 and
    // File3 but leave other sections alone.
    list.Remove(0);
    list.Remove(0);
    ASSERT_TRUE(list.WriteList(kalvor));

    EXPECT_EQ(kalvor.GetProfileString("Recent File List", "File1"), "/m/a");
    EXPECT_EQ(kalvor.GetProfileString("Recent File List", "File2", "gone"), "gone");
    EXPECT_EQ(kalvor.GetProfileString("Recent File List", "File3", "gone"), "gone");
    EXPECT_EQ(kalvor.GetProfileInt("Remnants", "ScaleType", 1), 2);
}

// Trace with size 4: File1 gives /s/a.sce, File2 is empty, File3 gives /s/b.sce, File4 repeats
// File1, and File5 and File6 lie past the size. An application with no saved entries gives an
// empty list.
TEST_F(RecentFiles, ReadingAFileEditedByHandKeepsOrderWithinTheLimit)
{
    CProfile kalpen("", "Kalpen");
    const std::vector<std::pair<QString, QString>> entries = {
        {"File1", "/s/a.sce"}, {"File2", ""},         {"File3", "/s/b.sce"},
        {"File4", "/s/a.sce"}, {"File5", "/s/c.sce"}, {"File6", "/s/d.sce"},
    };
    ASSERT_TRUE(kalpen.WriteProfileSection("Recent File List", entries));

    CRecentFileList list(4);
    list.ReadList(kalpen);
    // Entries past the list's size are not read; gaps and repeats are left out.
    EXPECT_EQ(list.Files(), Paths({"/s/a.sce", "/s/b.sce"}));

    CRecentFileList none(4);
    none.ReadList(CProfile("", "Absent"));
    EXPECT_EQ(none.GetCount(), 0);
}
