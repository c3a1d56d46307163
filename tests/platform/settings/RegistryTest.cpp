/*
 * Checks the two settings stores, current user and local machine. Each is a separate file inside
 * the folder that KALVOR_SETTINGS_DIR names, set afresh for each test by the SettingsFolderTest
 * fixture. Keys are backslash paths holding named string values. A store creates its file on the
 * first successful write. The tests cover lookup, whole-name key matching, value and key deletion,
 * refused names, and a file that cannot be read.
 */
#include "platform/settings/Registry.h"

#include "SettingsFolder.h"

#include <QDir>

namespace {

// The trailing backslash is kept on purpose, so every test that uses this key also checks that it
// is ignored.
const QString kUserInfo = QStringLiteral("Software\\Brenak\\Kalvor\\UserInfo\\");
const QString kRunOnce = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");

using Registry = SettingsFolderTest;

} // namespace

TEST_F(Registry, BothStoresLiveInTheRedirectedFolderAndAreSeparate)
{
    CRegistry machine = CRegistry::LocalMachine();
    EXPECT_TRUE(machine.FileName().startsWith(Folder() + u'/'));
    EXPECT_TRUE(CRegistry::CurrentUser().FileName().startsWith(Folder() + u'/'));
    EXPECT_NE(machine.FileName(), CRegistry::CurrentUser().FileName());

    // A value set in the machine store must be missing from the user store, and the machine file
    // exists only after this write.
    ASSERT_TRUE(machine.SetValue(kUserInfo, "DestinationPath", "C:\\Progra~1\\Kalvor"));
    EXPECT_EQ(CRegistry::LocalMachine().GetValue(kUserInfo, "DestinationPath"), "C:\\Progra~1\\Kalvor");
    EXPECT_FALSE(CRegistry::CurrentUser().GetValue(kUserInfo, "DestinationPath"));
    EXPECT_TRUE(QFile::exists(machine.FileName()));
}

TEST_F(Registry, EmptyRedirectionFallsBackToAbsoluteDefaultFolders)
{
    // An empty redirection counts as none. The fixture's TearDown puts the previous value back
    // afterwards.
    qputenv("KALVOR_SETTINGS_DIR", "");
    // Only the names are looked at: nothing is read or written there.
    EXPECT_TRUE(QDir::isAbsolutePath(CRegistry::CurrentUser().FileName()));
    EXPECT_TRUE(QDir::isAbsolutePath(CRegistry::LocalMachine().FileName()));
    EXPECT_NE(CRegistry::CurrentUser().FileName(), CRegistry::LocalMachine().FileName());
}

TEST_F(Registry, KeyPathsIgnoreOuterAndDoubledBackslashes)
{
    CRegistry machine = CRegistry::LocalMachine();
    ASSERT_TRUE(machine.SetValue(kUserInfo, "DestinationPath", "/opt/kalvor"));
    // The paths cover no extra separators, a leading one, and doubled ones in the middle and at
    // the end. All must resolve to the same key.
    for (const char* path : {"Software\\Brenak\\Kalvor\\UserInfo", "\\Software\\Brenak\\Kalvor\\UserInfo",
                             "Software\\\\Brenak\\Kalvor\\UserInfo\\\\"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(machine.GetValue(path, "DestinationPath"), "/opt/kalvor");
        EXPECT_TRUE(machine.KeyExists(path));
    }
}

TEST_F(Registry, MissingKeysAndValuesAreNotFound)
{
    CRegistry machine = CRegistry::LocalMachine();
    // Before the first write there is no file, so every lookup fails.
    EXPECT_FALSE(machine.GetValue(kUserInfo, "DestinationPath")); // no file yet
    EXPECT_FALSE(machine.KeyExists(kUserInfo));
    ASSERT_TRUE(machine.SetValue(kUserInfo, "DestinationPath", "/opt/kalvor"));
    // Values and keys are separate names: a value cannot be reached as a key, and a subkey cannot
    // be read as a value.
    EXPECT_FALSE(machine.GetValue(kUserInfo, "Other"));
    EXPECT_FALSE(machine.GetValue("Software\\Brenak\\Kalvor", "DestinationPath"));
    // A key is not a value, and a value is not a key.
    EXPECT_FALSE(machine.GetValue("Software\\Brenak\\Kalvor", "UserInfo"));
    EXPECT_FALSE(machine.KeyExists(kUserInfo + "DestinationPath"));
}

TEST_F(Registry, SubKeyTestMatchesWholeNamesOnly)
{
    CRegistry machine = CRegistry::LocalMachine();
    ASSERT_TRUE(machine.SetValue(kRunOnce, "GrpConv", "grpconv -o"));
    // Ancestors of a stored key exist. A missing child does not, and neither do "Run" or
    // "RunOnceX", which share only a prefix with the stored key.
    EXPECT_TRUE(machine.KeyExists(kRunOnce));
    EXPECT_TRUE(machine.KeyExists("Software\\Microsoft"));
    EXPECT_FALSE(machine.KeyExists(kRunOnce + "\\Setup"));
    EXPECT_FALSE(machine.KeyExists("Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
    EXPECT_FALSE(machine.KeyExists("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceX"));

    ASSERT_TRUE(machine.SetValue(kRunOnce + "\\Setup", "x", "1"));
    EXPECT_TRUE(machine.KeyExists(kRunOnce + "\\Setup"));
}

TEST_F(Registry, DeletingAValueKeepsItsNeighbours)
{
    CRegistry machine = CRegistry::LocalMachine();
    ASSERT_TRUE(machine.SetValue(kRunOnce, "GrpConv", "grpconv -o"));
    ASSERT_TRUE(machine.SetValue(kRunOnce, "Wrapper", "runonce"));

    EXPECT_TRUE(machine.DeleteValue(kRunOnce, "Wrapper"));
    EXPECT_FALSE(machine.GetValue(kRunOnce, "Wrapper"));
    EXPECT_EQ(machine.GetValue(kRunOnce, "GrpConv"), "grpconv -o");
    // A second delete of the same value reports failure.
    EXPECT_FALSE(machine.DeleteValue(kRunOnce, "Wrapper"));

    EXPECT_TRUE(machine.DeleteValue(kRunOnce, "GrpConv"));
    // Deleting the last value of a key removes the key too.
    EXPECT_FALSE(machine.KeyExists(kRunOnce)); // the key had nothing left
}

TEST_F(Registry, DeletingAKeyRemovesItsTreeOnly)
{
    CRegistry machine = CRegistry::LocalMachine();
    ASSERT_TRUE(machine.SetValue("Software\\Brenak", "Top", "t"));
    ASSERT_TRUE(machine.SetValue("Software\\Brenak\\Kalvor", "Version", "4.0"));
    ASSERT_TRUE(machine.SetValue(kUserInfo, "DestinationPath", "/opt/kalvor"));
    ASSERT_TRUE(machine.SetValue("Software\\Brenak\\KalvorTools", "Keep", "k"));

    // Deleting the key also deletes its subkeys. Its parent's value stays, and so does a sibling
    // whose name begins with the deleted key's name. Deleting it again reports failure.
    EXPECT_TRUE(machine.DeleteKey("Software\\Brenak\\Kalvor"));
    EXPECT_FALSE(machine.KeyExists("Software\\Brenak\\Kalvor"));
    EXPECT_FALSE(machine.KeyExists(kUserInfo));
    EXPECT_EQ(machine.GetValue("Software\\Brenak", "Top"), "t");
    EXPECT_EQ(machine.GetValue("Software\\Brenak\\KalvorTools", "Keep"), "k");
    EXPECT_FALSE(machine.DeleteKey("Software\\Brenak\\Kalvor"));
}

TEST_F(Registry, NamesThatCannotBeStoredAreRefused)
{
    CRegistry machine = CRegistry::LocalMachine();
    // Refused names: an empty key, a key made only of separators, a slash inside a key, an empty
    // value name, and a slash or backslash inside a value name.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"", "DestinationPath"},
        {"\\\\", "DestinationPath"},
        {"Software\\Bre/nak", "DestinationPath"},
        {"Software\\Brenak", ""},
        {"Software\\Brenak", "a/b"},
        {"Software\\Brenak", "a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 | %2").arg(c.key, c.value).toStdString());
        EXPECT_FALSE(machine.SetValue(c.key, c.value, "x"));
        EXPECT_FALSE(machine.GetValue(c.key, c.value));
    }
    EXPECT_FALSE(machine.DeleteKey(""));
    EXPECT_FALSE(machine.KeyExists(""));
    // Because every write was refused, the store file was never created.
    EXPECT_FALSE(QFile::exists(machine.FileName()));
}

TEST_F(Registry, FileThatCannotBeReadIsEmptyAndRefusesWrites)
{
    CRegistry machine = CRegistry::LocalMachine();
    // A folder in place of the store file makes reads empty and turns away both writes and
    // deletes.
    ASSERT_TRUE(QDir().mkpath(machine.FileName())); // a folder where the file should be
    EXPECT_FALSE(machine.GetValue(kUserInfo, "DestinationPath"));
    EXPECT_FALSE(machine.KeyExists(kUserInfo));
    EXPECT_FALSE(machine.SetValue(kUserInfo, "DestinationPath", "/opt/kalvor"));
    EXPECT_FALSE(machine.DeleteKey(kUserInfo));
}
