#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QStringTokenizer>

namespace {

constexpr char kFolderVariable[] = "KALVOR_SETTINGS_DIR";

QString RedirectedFolder()
{
    return qEnvironmentVariable(kFolderVariable);
}

bool ValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// The key path as the INI file's group ("Software/Brenak/Kalvor"); nullopt
// when it names no key or holds a name that cannot be stored.
std::optional<QString> GroupOf(const QString& keyPath)
{
    const QStringList names = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return std::nullopt;
    for (const QString& name : names)
        if (!ValidName(name))
            return std::nullopt;
    return names.join(u'/');
}

std::optional<QString> EntryOf(const QString& keyPath, const QString& valueName)
{
    const auto group = GroupOf(keyPath);
    if (!group || !ValidName(valueName))
        return std::nullopt;
    return *group + u'/' + valueName;
}

enum class FileState { Missing, Sound, Damaged, Unreadable };

// An INI file as the store writes it: UTF-8 text (a byte order mark allowed)
// whose lines are blank, comments, "[section]" headers or "name=value"
// entries. Anything else (a file cut short, edited with another encoding,
// overwritten by other data) counts as damaged. The INI reader itself takes
// most such files without complaint and would make up entries from them.
bool Damaged(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains('\0'))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return true;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') ? !line.endsWith(u']') : !line.contains(u'='))
            return true;
    }
    return false;
}

FileState Examine(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return FileState::Missing;
    QFile f(file);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return FileState::Unreadable;
    return Damaged(f.readAll()) ? FileState::Damaged : FileState::Sound;
}

// A file that cannot be read or is damaged counts as an empty store.
bool Readable(const QString& file)
{
    const FileState state = Examine(file);
    return state == FileState::Missing || state == FileState::Sound;
}

bool Readable(const QSettings& s)
{
    return s.status() == QSettings::NoError;
}

// Applies a change to the file and writes it. A damaged file is moved aside
// first, so that what it held (unreadable already) is neither lost nor mixed
// into the new file; a file that cannot be read is left alone and the change
// fails.
template <class Change>
bool Write(const QString& file, Change&& change)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    switch (Examine(file)) {
    case FileState::Unreadable:
        return false;
    case FileState::Damaged: {
        const QString aside = file + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (!QFile::rename(file, aside))
            return false;
        break;
    }
    case FileState::Missing:
    case FileState::Sound:
        break;
    }
    QSettings s(file, QSettings::IniFormat);
    if (!Readable(s))
        return false;
    change(s);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

CRegistry::CRegistry(QString iniFile) : m_file(std::move(iniFile)) {}

QString CRegistry::UserFolder()
{
    const QString redirected = RedirectedFolder();
    if (!redirected.isEmpty())
        return redirected;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Kalvor");
}

QString CRegistry::MachineFolder()
{
    const QString redirected = RedirectedFolder();
    if (!redirected.isEmpty())
        return redirected;
    // The first of the system configuration folders, as the desktop's rules name them.
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    const QString base = !dirs.isEmpty() && QDir::isAbsolutePath(dirs.first())
                             ? dirs.first()
                             : QStringLiteral("/etc/xdg");
    return base + QStringLiteral("/Kalvor");
}

CRegistry CRegistry::CurrentUser()
{
    return CRegistry(UserFolder() + QStringLiteral("/CurrentUser.ini"));
}

CRegistry CRegistry::LocalMachine()
{
    return CRegistry(MachineFolder() + QStringLiteral("/LocalMachine.ini"));
}

std::optional<QString> CRegistry::GetValue(const QString& keyPath, const QString& valueName) const
{
    const auto entry = EntryOf(keyPath, valueName);
    if (!entry)
        return std::nullopt;
    if (!Readable(m_file))
        return std::nullopt;
    const QSettings s(m_file, QSettings::IniFormat);
    if (!Readable(s))
        return std::nullopt;
    const QVariant v = s.value(*entry);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // An unquoted comma in a file edited by hand splits the text into a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return std::nullopt;
}

bool CRegistry::SetValue(const QString& keyPath, const QString& valueName, const QString& text)
{
    const auto entry = EntryOf(keyPath, valueName);
    if (!entry)
        return false;
    return Write(m_file, [&](QSettings& s) {
        s.setValue(*entry, text);
    });
}

bool CRegistry::DeleteValue(const QString& keyPath, const QString& valueName)
{
    const auto entry = EntryOf(keyPath, valueName);
    if (!entry)
        return false;
    if (!Readable(m_file))
        return false;
    {
        const QSettings current(m_file, QSettings::IniFormat);
        if (!Readable(current) || !current.contains(*entry))
            return false;
    }
    return Write(m_file, [&](QSettings& s) {
        s.remove(*entry);
    });
}

bool CRegistry::KeyExists(const QString& keyPath) const
{
    const auto group = GroupOf(keyPath);
    if (!group)
        return false;
    if (!Readable(m_file))
        return false;
    QSettings s(m_file, QSettings::IniFormat);
    if (!Readable(s))
        return false;
    s.beginGroup(*group);
    return !s.allKeys().isEmpty();
}

bool CRegistry::DeleteKey(const QString& keyPath)
{
    const auto group = GroupOf(keyPath);
    if (!group || !KeyExists(keyPath))
        return false;
    return Write(m_file, [&](QSettings& s) {
        s.remove(*group);
    });
}

bool CRegistry::ReplaceKey(const QString& keyPath,
                           const std::vector<std::pair<QString, QString>>& values)
{
    const auto group = GroupOf(keyPath);
    if (!group)
        return false;
    for (const auto& [name, text] : values)
        if (!ValidName(name))
            return false;
    return Write(m_file, [&](QSettings& s) {
        s.remove(*group);
        for (const auto& [name, text] : values)
            s.setValue(*group + u'/' + name, text);
    });
}
