#include "SettingsFolder.h"

#include <QDir>

namespace {

// Before any test, so that a test that forgets the fixture still stays away
// from the user's and the machine's settings.
struct Redirect {
    QTemporaryDir dir;
    Redirect() { qputenv("KALVOR_SETTINGS_DIR", dir.path().toLocal8Bit()); }
};
const Redirect g_redirect;

} // namespace

void SettingsFolderTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_previous = qgetenv("KALVOR_SETTINGS_DIR");
    qputenv("KALVOR_SETTINGS_DIR", m_dir.path().toLocal8Bit());
}

void SettingsFolderTest::TearDown()
{
    qputenv("KALVOR_SETTINGS_DIR", m_previous);
}

QByteArray SettingsFolderTest::ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SettingsFolderTest::WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
