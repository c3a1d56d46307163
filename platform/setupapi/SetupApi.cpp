/*
 * Installs from a parsed INF through a handle that holds the parsed file, its path and the
 * directory-id folders the caller set. Directory ids must be set before queuing, because
 * destinations are resolved when lines are queued, not when they are committed. File lines become
 * Operation records in a CFileQueue, with folder records marking each file section's destination.
 * SetupCommitFileQueue makes the folders, runs every copy and then every deletion, and asks the
 * callback at each step. Registry and INI lines are first checked into RegistryStep and IniStep
 * plans and applied only after all planning succeeded. Each failure leaves its reason in a
 * per-thread string that SetupGetLastError returns.
 */
#include "platform/setupapi/SetupApi.h"

#include "platform/archive/SafeFile.h"
#include "platform/setupapi/Inf.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// What an HINF points to. It owns the parsed INF, and dirIds is filled only by SetupSetDirectoryId
// with cleaned absolute folders; every destination and directory-id reference is looked up in that
// map.
class CInfHandle {
public:
    std::unique_ptr<CInfFile> inf;
    QString path;
    std::map<unsigned, QString> dirIds;
};

namespace {

// One queued step of a commit. Records with folder set are skipped by the queue's count and scan,
// so callers see only file operations.
struct Operation {
    QueuedFile file;
    // Read only for copies, where only the SP_COPY_NEWER bit is tested.
    unsigned copyStyle = 0;
    QString root;        // the folder of the destination's directory id
    bool folder = false; // the folder of a file section: made before copies, removed after deletions when empty
};

// The kind decides what a commit does with the folder: for FILEOP_COPY it is created before any
// copy, and for FILEOP_DELETE it is pruned, when left empty, after the deletions.
Operation FolderOf(unsigned kind, const QString& folder, const QString& root)
{
    Operation op;
    op.file.operation = kind;
    op.file.paths.Target = folder;
    op.root = root;
    op.folder = true;
    return op;
}

// Nothing clears this on success, so after a successful call it may still hold the reason of an
// earlier failure on the same thread.
thread_local QString g_lastError;

// Returns false so callers can write "return Fail(...)"; callers that return nullptr call it only
// for the stored message.
bool Fail(const QString& why)
{
    g_lastError = why;
    return false;
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A name of a path an INF gives: refused when it could leave its folder or
// is not a plain name.
bool ValidName(const QString& name)
{
    // The 255 limit counts UTF-8 bytes, not characters. A ':' is refused, so drive-qualified names
    // such as "c:x" cannot pass.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u':') || name.toUtf8().size() > 255)
        return false;
    // The directory-id delimiters are refused as well, so a name cannot carry a reference that
    // would later be resolved to another folder.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == kDirIdOpen || c == kDirIdClose)
            return false;
    return true;
}

// The names of a relative path ('\' or '/' between them; empty names, as
// from doubled or leading separators, are passed over).
std::optional<QStringList> PathNames(const QString& path)
{
    QStringList names;
    // Backslashes become '/' before splitting, so "a\\b//c" gives a, b, c. A leading separator
    // yields no empty name, so "\\x" stays relative as "x". An empty path gives an empty list, not
    // nullopt, which callers treat as the root itself.
    for (const QString& name : QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (!ValidName(name))
            return std::nullopt;
        names << name;
    }
    return names;
}

// Trailing slashes are trimmed, except for a lone "/". For example, Join("/opt/app/", {"bin","x"})
// gives "/opt/app/bin/x", and Join("/", {"a"}) gives "/a".
QString Join(const QString& root, const QStringList& names)
{
    QString path = root;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    for (const QString& name : names)
        path += (path.endsWith(u'/') ? QString() : QStringLiteral("/")) + name;
    return path;
}

std::optional<unsigned> Number(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    // A "0x" prefix (any case) selects hexadecimal, so " 0x1A " gives 26 and "12" gives 12. An
    // empty text, or "0x" alone, fails and yields nullopt.
    const unsigned value = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16)
                                                                                   : t.toUInt(&ok, 10);
    return ok ? std::optional<unsigned>(value) : std::nullopt;
}

QString Where(const CInfLine& line)
{
    // Appended to messages so that a failure names the INF line at fault.
    return QStringLiteral(" (line %1)").arg(line.lineNumber);
}

// The folder a file section writes to: its [DestinationDirs] line, or
// DefaultDestDir; with the folder of its directory id.
bool DestinationOf(const CInfHandle& h, const QString& section, QString& folder, QString& root)
{
    // The section's own [DestinationDirs] line wins; the DefaultDestDir key of that same section
    // is only the fallback.
    std::optional<QStringList> dest = h.inf->Value(QStringLiteral("DestinationDirs"), section);
    if (!dest)
        dest = h.inf->Value(QStringLiteral("DestinationDirs"), QStringLiteral("DefaultDestDir"));
    if (!dest || dest->isEmpty())
        return Fail(QStringLiteral("[DestinationDirs] gives no folder for [%1]").arg(section));
    // The first field must be a directory id that was set. For example, "32768,bin" with id 32768
    // set to "/opt/app" gives root "/opt/app" and folder "/opt/app/bin". When the second field is
    // missing, value(1) is empty, so the folder equals the root.
    const std::optional<unsigned> id = Number(dest->front());
    if (!id)
        return Fail(QStringLiteral("[DestinationDirs] names \"%1\" for [%2], which is not a directory id")
                        .arg(dest->front(), section));
    const auto found = h.dirIds.find(*id);
    if (found == h.dirIds.end())
        return Fail(QStringLiteral("directory id %1, named for [%2], is not one the installer set").arg(*id).arg(section));
    const std::optional<QStringList> names = PathNames(dest->value(1));
    if (!names)
        return Fail(QStringLiteral("the folder \"%1\" named for [%2] leaves its directory").arg(dest->value(1), section));
    // The root is returned apart from the folder so that pruning after deletions can stop at it.
    root = found->second;
    folder = Join(root, *names);
    return true;
}

// Puts the folders of the directory ids in place of their references.
bool ResolveDirIds(const CInfHandle& h, const QString& text, QString& out)
{
    // Copies the text as it stands except for delimited ids. Each id between an opening delimiter
    // and the next closing one is parsed with Number and replaced by its folder. A text without
    // delimiters comes back unchanged.
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kDirIdOpen) {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(kDirIdClose, i);
        const std::optional<unsigned> id = Number(text.mid(i + 1, end - i - 1));
        const auto found = id ? h.dirIds.find(*id) : h.dirIds.end();
        if (found == h.dirIds.end())
            return Fail(QStringLiteral("directory id %1 is not one the installer set").arg(text.mid(i + 1, end - i - 1)));
        out += found->second;
        // Jumping to the closing delimiter lets the loop's ++i continue just past it.
        i = end;
    }
    return true;
}

// A file an INF names as "%dirid%\path": its full path, below that folder.
bool FileBelowDirId(const CInfHandle& h, const QString& text, QString& path)
{
    // Only the part up to the first closing delimiter is resolved, which is exactly one reference
    // because the text must start with one. The rest must be at least one valid name; for example,
    // a reference to /opt/app followed by "\\conf\\app.ini" gives "/opt/app/conf/app.ini".
    const qsizetype end = text.indexOf(kDirIdClose);
    if (!text.startsWith(kDirIdOpen) || end < 0)
        return Fail(QStringLiteral("the file \"%1\" does not start with a directory id").arg(Native(text)));
    QString root;
    if (!ResolveDirIds(h, text.left(end + 1), root))
        return false;
    const std::optional<QStringList> names = PathNames(text.mid(end + 1));
    if (!names || names->isEmpty())
        return Fail(QStringLiteral("the file \"%1\" leaves its directory").arg(Native(text.mid(end + 1))));
    path = Join(root, *names);
    return true;
}

// The source of a file: its disk's path and its subfolder below the root.
bool SourceOf(const CInfHandle& h, const QString& sourceRoot, const QString& name, QString& path)
{
    // The [SourceDisksFiles] line for the name gives the disk key and an optional subfolder. That
    // disk's [SourceDisksNames] line gives its path in field 3.
    const std::optional<QStringList> entry = h.inf->Value(QStringLiteral("SourceDisksFiles"), name);
    if (!entry || entry->isEmpty())
        return Fail(QStringLiteral("the file \"%1\" is not listed in [SourceDisksFiles]").arg(name));
    const std::optional<QStringList> disk = h.inf->Value(QStringLiteral("SourceDisksNames"), entry->front());
    if (!disk)
        return Fail(QStringLiteral("disk %1 of \"%2\" is not listed in [SourceDisksNames]").arg(entry->front(), name));
    const std::optional<QStringList> diskPath = PathNames(disk->value(3));
    const std::optional<QStringList> subfolder = PathNames(entry->value(1));
    if (!diskPath || !subfolder)
        return Fail(QStringLiteral("the source of \"%1\" leaves the installation files").arg(name));
    // For example, entry "1,lib" with disk line "Disk,,,pkg" gives sourceRoot/pkg/lib/name. An
    // empty disk path or subfolder adds no level.
    path = Join(Join(sourceRoot, *diskPath), *subfolder + QStringList{name});
    return true;
}

// The sections a key of an install section names, in order.
QStringList Listed(const CInfSection& install, const QString& key)
{
    // The key comparison is case-insensitive, and every line with that key contributes, in file
    // order. Empty fields are skipped, so "CopyFiles = a,,b" gives a and b; duplicates are kept
    // and would be queued twice.
    QStringList names;
    for (const CInfLine& line : install.lines)
        if (line.key && line.key->compare(key, Qt::CaseInsensitive) == 0)
            for (const QString& field : line.fields)
                if (!field.isEmpty())
                    names << field;
    return names;
}

// Appends to out as it goes, so on false out may hold part of a section; both callers discard it
// in that case.
bool QueueSection(const CInfHandle& h, const CInfSection& install, const QString& sourceRoot, unsigned copyStyle,
                  std::vector<Operation>& out)
{
    for (const QString& name : Listed(install, QStringLiteral("CopyFiles"))) {
        QString folder, root;
        // An "@name" entry copies that one file, with the same source name, into the
        // DefaultDestDir destination instead of reading a file section.
        const bool single = name.startsWith(u'@');
        const QString sectionName = single ? QStringLiteral("DefaultDestDir") : name;
        const CInfSection* files = single ? nullptr : h.inf->Section(name);
        if (!single && !files)
            return Fail(QStringLiteral("[%1] names the file section [%2], which does not exist").arg(install.name, name));
        if (!DestinationOf(h, sectionName, folder, root))
            return false;
        // The folder record precedes the section's files and is pushed even when the section has
        // no lines, so a commit still creates an empty destination.
        out.push_back(FolderOf(FILEOP_COPY, folder, root));
        std::vector<std::pair<QString, QString>> pairs; // target name, source name
        if (single) {
            pairs.emplace_back(name.mid(1), name.mid(1));
        } else {
            for (const CInfLine& line : files->lines) {
                if (line.key)
                    return Fail(QStringLiteral("[%1] holds a line with '='%2").arg(name, Where(line)));
                const QString target = line.Field(0);
                // Fields are target, source (which defaults to the target) and, in field 3, copy
                // flags. The flags are only checked to be a number when present.
                const QString source = line.Field(1).isEmpty() ? target : line.Field(1);
                if (!line.Field(3).isEmpty() && !Number(line.Field(3)))
                    return Fail(QStringLiteral("the copy flags of [%1] are not a number%2").arg(name, Where(line)));
                pairs.emplace_back(target, source);
            }
        }
        for (const auto& [target, source] : pairs) {
            // Both names must be single file names. The message blames the source when the target
            // is valid, and the target otherwise.
            if (!ValidName(target) || !ValidName(source) || target.contains(u'/') || target.contains(u'\\')
                || source.contains(u'/') || source.contains(u'\\'))
                return Fail(QStringLiteral("[%1] names \"%2\", which is not a plain file name")
                                .arg(name, ValidName(target) ? source : target));
            Operation op;
            op.file.operation = FILEOP_COPY;
            // The folder comes from Join with '/' separators, so a plain '/' joins the name.
            op.file.paths.Target = folder + u'/' + target;
            if (!SourceOf(h, sourceRoot, source, op.file.paths.Source))
                return false;
            op.copyStyle = copyStyle;
            op.root = root;
            out.push_back(op);
        }
    }
    // DelFiles accepts only section names, with no "@file" form. Its folder record comes after the
    // section's files so that pruning happens once those files are gone.
    for (const QString& name : Listed(install, QStringLiteral("DelFiles"))) {
        QString folder, root;
        const CInfSection* files = h.inf->Section(name);
        if (!files)
            return Fail(QStringLiteral("[%1] names the file section [%2], which does not exist").arg(install.name, name));
        if (!DestinationOf(h, name, folder, root))
            return false;
        for (const CInfLine& line : files->lines) {
            const QString target = line.Field(0);
            // A keyed line is reported by its key, and any other line by its first field.
            if (line.key || !ValidName(target) || target.contains(u'/') || target.contains(u'\\'))
                return Fail(QStringLiteral("[%1] names \"%2\", which is not a plain file name%3")
                                .arg(name, line.key.value_or(target), Where(line)));
            Operation op;
            op.file.operation = FILEOP_DELETE;
            op.file.paths.Target = folder + u'/' + target;
            op.root = root;
            out.push_back(op);
        }
        out.push_back(FolderOf(FILEOP_DELETE, folder, root));
    }
    return true;
}

QString ErrorText(const std::error_code& ec)
{
    // The message of a std::error_code, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(ec.message());
}

// Copies the file beside its target, then renames it over the target (a
// link there is replaced, not followed); the source's permissions and time
// go with it.
bool CopyOne(const QString& source, const QString& target, QString& error)
{
    std::error_code ec;
    const fs::path from = source.toStdString(), to = target.toStdString();
    // The target's folder is created first, so a target in a new subfolder can be written.
    fs::create_directories(to.parent_path(), ec);
    if (ec) {
        error = ErrorText(ec);
        return false;
    }
    // The temporary file is hidden in the target's own folder, so the final rename stays on one
    // filesystem. For example, "/opt/app/bin/tool" is written first as
    // "/opt/app/bin/.tool.setup-new".
    const fs::path temp = to.parent_path() / ("." + to.filename().string() + ".setup-new");
    // A leftover temporary file from an earlier attempt is removed, with errors ignored, so the
    // NewOnly open below does not fail on it.
    fs::remove(temp, ec);
    QFile in(source);
    QFile out(QString::fromStdString(temp.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    // NewOnly makes the open fail if a file has appeared at the temporary path since the removal.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = out.errorString();
        return false;
    }
    QByteArray chunk;
    bool ok = true;
    // Reads 64 KiB at a time until a read returns nothing, whether at end of file or on a read
    // error. Read errors are told apart after the loop through in.error().
    while (ok && !(chunk = in.read(1 << 16)).isEmpty())
        ok = out.write(chunk) == chunk.size();
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    if (!ok)
        error = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
    // The file is closed before its permissions, time and name are changed.
    out.close();
    if (ok) {
        // The source's permissions and time are set on the temporary file before the rename, so
        // the target never appears with different ones.
        fs::permissions(temp, fs::status(from, ec).permissions(), ec);
        if (!ec)
            fs::last_write_time(temp, fs::last_write_time(from, ec), ec);
        if (!ec)
            fs::rename(temp, to, ec);
        if (ec) {
            error = ErrorText(ec);
            ok = false;
        }
    }
    // Any failure after the temporary file was created removes it.
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

bool TargetAtLeastAsNew(const QString& source, const QString& target)
{
    std::error_code ec1, ec2;
    const fs::path t = target.toStdString();
    // symlink_status means a link, a folder or a missing target counts as not newer, and so does
    // an unreadable time. Those targets are copied without asking the callback. Equal times count
    // as at least as new.
    if (!fs::is_regular_file(fs::symlink_status(t, ec1)))
        return false;
    const auto targetTime = fs::last_write_time(t, ec1);
    const auto sourceTime = fs::last_write_time(source.toStdString(), ec2);
    return !ec1 && !ec2 && targetTime >= sourceTime;
}

bool DeleteOne(const QString& target, QString& error)
{
    std::error_code ec;
    const fs::path t = target.toStdString();
    // symlink_status makes a link count as the file itself, so the link is removed and not what it
    // points to. A target that does not exist counts as deleted.
    const fs::file_status status = fs::symlink_status(t, ec);
    if (!fs::exists(status))
        return true; // nothing to delete
    if (fs::is_directory(status)) {
        error = QStringLiteral("it is a folder");
        return false;
    }
    fs::remove(t, ec);
    if (ec)
        error = ErrorText(ec);
    return !ec;
}

// Removes the folders left empty between a deleted file and its root (the
// root itself stays).
void RemoveEmptyFolders(const QString& file, const QString& root)
{
    // Walks up from the file's folder, removing each one. rmdir fails on a folder that is not
    // empty, which ends the walk, and the prefix test stops it at the root. For example, file
    // /opt/app/bin/x/y with root /opt/app tries /opt/app/bin/x and then /opt/app/bin.
    const QString cleanRoot = QDir::cleanPath(root);
    QString folder = QFileInfo(file).absolutePath();
    while (folder.startsWith(cleanRoot + u'/') && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

unsigned Tell(PSP_FILE_CALLBACK callback, void* context, unsigned notification, uintptr_t p1 = 0, uintptr_t p2 = 0)
{
    // Without a callback, every notification is answered FILEOP_DOIT.
    return callback ? callback(context, notification, p1, p2) : FILEOP_DOIT;
}

// A step with add false removes data; when its name is empty, the whole key is removed rather than
// one value.
struct RegistryStep {
    bool add = true;
    CRegistry store{QString()};
    QString key, name, value;
    bool noClobber = false;
};

std::optional<CRegistry> StoreOf(const QString& root)
{
    // Root names are matched case-insensitively, and only the two machine and user spellings are
    // accepted.
    const QString r = root.toUpper();
    if (r == u"HKLM" || r == u"HKEY_LOCAL_MACHINE")
        return CRegistry::LocalMachine();
    if (r == u"HKCU" || r == u"HKEY_CURRENT_USER")
        return CRegistry::CurrentUser();
    return std::nullopt;
}

// The only flag values AddReg accepts are 0, kAddRegNoClobber and kAddRegDword. Combined bits are
// refused.
constexpr unsigned kAddRegNoClobber = 0x2;
constexpr unsigned kAddRegDword = 0x10001;

bool PlanRegistry(const CInfHandle& h, const CInfSection& install, std::vector<RegistryStep>& steps)
{
    // Every DelReg line of the section is planned before any AddReg line, so applying removes data
    // before it stores any.
    for (const bool add : {false, true}) {
        const QString key = add ? QStringLiteral("AddReg") : QStringLiteral("DelReg");
        for (const QString& name : Listed(install, key)) {
            const CInfSection* section = h.inf->Section(name);
            if (!section)
                return Fail(QStringLiteral("[%1] names the registry section [%2], which does not exist")
                                .arg(install.name, name));
            for (const CInfLine& line : section->lines) {
                const std::optional<CRegistry> store = StoreOf(line.Field(0));
                // Field 0 names the store. Fields 1, 2 and 4 below are key, value name and value,
                // and field 3 holds the flags.
                if (line.key || !store)
                    return Fail(QStringLiteral("[%1]: \"%2\" is not a registry root the installer writes%3")
                                    .arg(name, line.key.value_or(line.Field(0)), Where(line)));
                RegistryStep step;
                step.add = add;
                step.store = *store;
                if (!ResolveDirIds(h, line.Field(1), step.key) || !ResolveDirIds(h, line.Field(2), step.name)
                    || !ResolveDirIds(h, line.Field(4), step.value))
                    return Fail(SetupGetLastError() + Where(line));
                // Deleting needs only a key, because an empty name removes the whole key; adding
                // also needs a value name.
                if (step.key.isEmpty() || (add && step.name.isEmpty()))
                    return Fail(QStringLiteral("[%1]: a registry line needs a key%2%3")
                                    .arg(name, add ? QStringLiteral(" and a value name") : QString(), Where(line)));
                // Empty flags count as 0. Flags that are not a number are refused for AddReg lines
                // only.
                const std::optional<unsigned> flags = line.Field(3).isEmpty() ? 0u : Number(line.Field(3));
                if (add) {
                    if (!flags || (*flags != 0 && *flags != kAddRegNoClobber && *flags != kAddRegDword))
                        return Fail(QStringLiteral("[%1]: the registry flags \"%2\" are not supported%3")
                                        .arg(name, line.Field(3), Where(line)));
                    step.noClobber = *flags == kAddRegNoClobber;
                    if (*flags == kAddRegDword) {
                        const std::optional<unsigned> number = Number(step.value);
                        if (!number)
                            return Fail(QStringLiteral("[%1]: \"%2\" is not a number%3").arg(name, step.value, Where(line)));
                        // A DWORD value is stored as decimal text, so "0x10" becomes "16".
                        step.value = QString::number(*number);
                    }
                }
                steps.push_back(step);
            }
        }
    }
    return true;
}

bool ApplyRegistry(std::vector<RegistryStep>& steps)
{
    // Steps are applied in plan order and the loop stops at the first failure. Steps already
    // applied stay applied.
    for (RegistryStep& s : steps) {
        if (!s.add) {
            // What is not there is already removed.
            const bool there = s.name.isEmpty() ? s.store.KeyExists(s.key) : s.store.GetValue(s.key, s.name).has_value();
            const bool removed = s.name.isEmpty() ? s.store.DeleteKey(s.key) : s.store.DeleteValue(s.key, s.name);
            if (there && !removed)
                return Fail(QStringLiteral("the registry value %1\\%2 could not be removed").arg(s.key, s.name));
            continue;
        }
        // With no-clobber, any existing value under that name is kept as it is.
        if (s.noClobber && s.store.GetValue(s.key, s.name))
            continue;
        if (!s.store.SetValue(s.key, s.name, s.value))
            return Fail(QStringLiteral("the registry value %1\\%2 could not be stored in %3")
                            .arg(s.key, s.name, Native(s.store.FileName())));
    }
    return true;
}

struct IniStep {
    // oldEntry and newEntry are already resolved; an empty newEntry means that the matched line is
    // removed.
    QString file, section, oldEntry, newEntry;
    int lineNumber = 0;
};

QString EntryKey(const QString& entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    // "Name = x" gives "Name"; a text without '=' is its own key, trimmed.
    return (eq < 0 ? entry : entry.left(eq)).trimmed();
}

// One INI file changed line by line, its other lines kept as they were.
bool UpdateIniFile(const QString& file, const std::vector<IniStep>& steps)
{
    QStringList lines;
    // A missing file starts as no lines and is created when written. An existing file must be
    // strict UTF-8 and is read only up to kMaxInfBytes.
    if (QFileInfo::exists(file)) {
        std::vector<uint8_t> bytes;
        try {
            bytes = ReadWholeFile(file.toStdString(), kMaxInfBytes);
        } catch (const std::exception& e) {
            return Fail(QStringLiteral("%1 cannot be read: %2").arg(Native(file), QString::fromLocal8Bit(e.what())));
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (utf8.hasError())
            return Fail(QStringLiteral("%1 is not UTF-8 text").arg(Native(file)));
        // The final newline is dropped so the split yields no empty last line. It is added back
        // when the file is written.
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (!text.isEmpty())
            lines = text.split(u'\n');
    }
    // Steps run in order, and each sees the lines as the earlier steps left them.
    for (const IniStep& step : steps) {
        // The section's lines: from after its header to the next header.
        qsizetype header = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed().compare(u'[' + step.section + u']', Qt::CaseInsensitive) == 0) {
                header = i;
                break;
            }
        // When the section is missing, a removal step does nothing. Otherwise the header is
        // appended at the end, after a blank line when the file does not already end with one.
        if (header < 0) {
            if (step.newEntry.isEmpty())
                continue;
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + step.section + u']';
            header = lines.size() - 1;
        }
        qsizetype end = header + 1;
        // A section ends at the next line whose trimmed text starts with '['.
        while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
            ++end;
        // An oldEntry holding '=' must match a whole trimmed line. Otherwise lines match by key,
        // taken from oldEntry or, when that is empty, from newEntry. So a newEntry "a=2" alone
        // replaces "a=1".
        const QString wanted = step.oldEntry.isEmpty() ? EntryKey(step.newEntry) : EntryKey(step.oldEntry);
        const bool wholeLine = step.oldEntry.contains(u'=');
        qsizetype found = -1;
        for (qsizetype i = header + 1; i < end; ++i) {
            const QString line = lines[i].trimmed();
            if (wholeLine ? line == step.oldEntry.trimmed() : EntryKey(line) == wanted) {
                found = i;
                break;
            }
        }
        if (step.newEntry.isEmpty()) {
            if (found >= 0)
                lines.removeAt(found);
        } else if (found >= 0) {
            lines[found] = step.newEntry;
        } else {
            // After the section's last entry, before the blank lines that end it.
            qsizetype at = end;
            while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, step.newEntry);
        }
    }
    // The whole file is rewritten with '\n' endings in UTF-8, even when no step changed a line.
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return Fail(QStringLiteral("the folder of %1 cannot be made").arg(Native(file)));
    try {
        WriteFileReplacing(file.toStdString(),
                           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())));
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("%1 cannot be written: %2").arg(Native(file), QString::fromLocal8Bit(e.what())));
    }
    return true;
}

bool PlanInis(const CInfHandle& h, const CInfSection& install, std::map<QString, std::vector<IniStep>>& files)
{
    // Steps are grouped by their resolved file path, so each file is read and written once. The
    // map's order sets the order in which files are updated.
    for (const QString& name : Listed(install, QStringLiteral("UpdateInis"))) {
        const CInfSection* section = h.inf->Section(name);
        if (!section)
            return Fail(QStringLiteral("[%1] names the INI section [%2], which does not exist").arg(install.name, name));
        for (const CInfLine& line : section->lines) {
            IniStep step;
            step.lineNumber = line.lineNumber;
            // Field 0 must be a path anchored at a directory id. Keyed lines are refused.
            if (line.key || !FileBelowDirId(h, line.Field(0), step.file))
                return Fail((line.key ? QStringLiteral("[%1] holds a line with '='").arg(name) : SetupGetLastError())
                            + Where(line));
            if (!ResolveDirIds(h, line.Field(1), step.section) || !ResolveDirIds(h, line.Field(2), step.oldEntry)
                || !ResolveDirIds(h, line.Field(3), step.newEntry))
                return Fail(SetupGetLastError() + Where(line));
            // Flags must be absent or a number equal to 0. Text that is not a number gives
            // nullopt, which differs from 0 and is refused.
            const bool badFlags = !line.Field(4).isEmpty() && Number(line.Field(4)) != 0u;
            const auto badText = [](const QString& t) { return t.contains(u'\n') || t.contains(u'\r'); };
            // Line breaks are refused so that one step changes exactly one line. A step needs a
            // section and at least one entry, and a new entry must be "key=value" with a non-empty
            // key.
            if (step.section.isEmpty() || step.section.contains(u']') || badText(step.section)
                || (step.oldEntry.isEmpty() && step.newEntry.isEmpty()) || badText(step.oldEntry)
                || badText(step.newEntry) || badFlags
                || (!step.newEntry.isEmpty() && (!step.newEntry.contains(u'=') || EntryKey(step.newEntry).isEmpty())))
                return Fail(QStringLiteral("[%1]: the INI line is not \"file, section, [old entry], [key=value]\"%2")
                                .arg(name, Where(line)));
            files[step.file].push_back(step);
        }
    }
    return true;
}

const CInfSection* InstallSection(HINF inf, const QString& section)
{
    // Fail is called only to store the message; the null return is the failure.
    if (!inf || !inf->inf) {
        Fail(QStringLiteral("no INF file is open"));
        return nullptr;
    }
    const CInfSection* s = inf->inf->Section(section);
    if (!s)
        Fail(QStringLiteral("the section [%1] is missing from %2").arg(section, Native(inf->path)));
    return s;
}

} // namespace

class CFileQueue {
public:
    // Operations in the order they were queued. Each SetupInstallFilesFromInfSection call appends
    // to the end.
    std::vector<Operation> operations;
};

QString SetupGetLastError()
{
    // Returns this thread's stored message, which stays empty until a call on this thread has
    // failed.
    return g_lastError;
}

HINF SetupOpenInfFile(const QString& path, unsigned style, int* errorLine)
{
    // *errorLine is reset first, so it reads 0 when the file itself cannot be read.
    if (errorLine)
        *errorLine = 0;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path.toStdString(), kMaxInfBytes);
    } catch (const std::exception& e) {
        Fail(QStringLiteral("%1 cannot be read: %2").arg(Native(path), QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
    return SetupOpenInfFromMemory(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                                  path, style, errorLine);
}

HINF SetupOpenInfFromMemory(const QByteArray& bytes, const QString& path, unsigned style, int* errorLine)
{
    if (errorLine)
        *errorLine = 0;
    // The style must be exactly INF_STYLE_WIN4; a value with other bits set is refused.
    if (style != INF_STYLE_WIN4) {
        Fail(QStringLiteral("only Windows 4 style INF files are read"));
        return nullptr;
    }
    QString error;
    int line = 0;
    auto inf = CInfFile::Parse(bytes, &error, &line);
    if (!inf) {
        if (errorLine)
            *errorLine = line;
        // A parse error with a line number is reported as "path, line N: error", and one without
        // as "path: error".
        Fail(line ? QStringLiteral("%1, line %2: %3").arg(Native(path)).arg(line).arg(error)
                  : QStringLiteral("%1: %2").arg(Native(path), error));
        return nullptr;
    }
    const std::optional<QStringList> signature = inf->Value(QStringLiteral("Version"), QStringLiteral("Signature"));
    // Signature is compared in lower case, so "$CHICAGO$" passes. A missing signature becomes an
    // empty text and is refused.
    const QString sig = signature ? signature->value(0).toLower() : QString();
    if (sig != u"$chicago$" && sig != u"$windows nt$" && sig != u"$windows 95$") {
        Fail(QStringLiteral("%1: [Version] has no Windows 4 style Signature").arg(Native(path)));
        return nullptr;
    }
    // The caller owns the handle and frees it with SetupCloseInfFile. Its dirIds start empty, so
    // each id an INF uses must be set before queuing.
    auto* h = new CInfHandle;
    h->inf = std::move(inf);
    h->path = path;
    return h;
}

void SetupCloseInfFile(HINF inf)
{
    delete inf;
}

bool SetupSetDirectoryId(HINF inf, unsigned id, const QString& folder)
{
    if (!inf)
        return Fail(QStringLiteral("no INF file is open"));
    if (id < DIRID_USER)
        return Fail(QStringLiteral("directory id %1 is the system's").arg(id));
    if (!QDir::isAbsolutePath(folder))
        return Fail(QStringLiteral("the folder \"%1\" is not a full path").arg(Native(folder)));
    // Setting an id again replaces its folder. cleanPath drops trailing slashes and resolves "."
    // and "..", so "/opt/app/" is stored as "/opt/app".
    inf->dirIds[id] = QDir::cleanPath(folder);
    return true;
}

HSPFILEQ SetupOpenFileQueue()
{
    // The caller owns the queue and frees it with SetupCloseFileQueue.
    return new CFileQueue;
}

void SetupCloseFileQueue(HSPFILEQ queue)
{
    delete queue;
}

bool SetupInstallFilesFromInfSection(HINF inf, HINF, HSPFILEQ queue, const QString& section,
                                     const QString& sourceRoot, unsigned copyStyle)
{
    const CInfSection* install = InstallSection(inf, section);
    if (!install)
        return false;
    if (!queue)
        return Fail(QStringLiteral("no file queue"));
    // Queuing into a local vector first keeps the caller's queue unchanged when any line is
    // refused.
    std::vector<Operation> ops;
    if (!QueueSection(*inf, *install, sourceRoot, copyStyle, ops))
        return false;
    queue->operations.insert(queue->operations.end(), ops.begin(), ops.end());
    return true;
}

namespace {

std::vector<const Operation*> Files(HSPFILEQ queue)
{
    // Holds pointers into queue->operations, so the result is only valid until that queue is
    // changed.
    std::vector<const Operation*> files;
    if (queue)
        for (const Operation& op : queue->operations)
            if (!op.folder)
                files.push_back(&op);
    return files;
}

} // namespace

int SetupGetFileQueueCount(HSPFILEQ queue)
{
    return int(Files(queue).size());
}

QueuedFile SetupGetQueuedFile(HSPFILEQ queue, int index)
{
    // A negative or too large index makes at() throw std::out_of_range.
    return Files(queue).at(size_t(index))->file;
}

bool SetupCommitFileQueue(QWidget*, HSPFILEQ queue, PSP_FILE_CALLBACK callback, void* context)
{
    if (!queue)
        return Fail(QStringLiteral("no file queue"));
    // The callback gets the address of the local copy of the paths. Changes it makes there, such
    // as a new Source after NEEDMEDIA, are used by the retries of that file.
    auto pointer = [](FILEPATHS& paths) { return reinterpret_cast<uintptr_t>(&paths); };
    bool ok = true;
    Tell(callback, context, SPFILENOTIFY_STARTQUEUE);
    // All copies run before all deletions, whatever order the operations were queued in.
    for (const unsigned kind : {FILEOP_COPY, FILEOP_DELETE}) {
        std::vector<const Operation*> ops;
        std::vector<const Operation*> folders;
        for (const Operation& op : queue->operations)
            if (op.file.operation == kind)
                (op.folder ? folders : ops).push_back(&op);
        // Copies need their folders first; deletions may leave them empty.
        for (const Operation* op : kind == FILEOP_COPY ? folders : std::vector<const Operation*>{}) {
            std::error_code ec;
            fs::create_directories(op->file.paths.Target.toStdString(), ec);
            // An error is accepted when the folder exists anyway.
            if (ec && !QFileInfo(op->file.paths.Target).isDir()) {
                ok = Fail(QStringLiteral("%1: %2").arg(Native(op->file.paths.Target), ErrorText(ec)));
                break;
            }
        }
        if (!ok)
            break;
        // An empty copy pass is skipped. An empty delete pass still runs to its end, so the
        // folders of sections without files are pruned.
        if (ops.empty() && kind == FILEOP_COPY)
            continue;
        if (!ops.empty())
            Tell(callback, context, SPFILENOTIFY_STARTSUBQUEUE, kind, ops.size());
        for (const Operation* op : ops) {
            FILEPATHS paths = op->file.paths;
            // With SP_COPY_NEWER and a target at least as new as its source, the callback decides:
            // any answer other than FILEOP_DOIT skips the file. Without a callback the file is
            // copied.
            if (kind == FILEOP_COPY && (op->copyStyle & SP_COPY_NEWER) && TargetAtLeastAsNew(paths.Source, paths.Target)
                && Tell(callback, context, SPFILENOTIFY_TARGETNEWER, pointer(paths)) != FILEOP_DOIT)
                continue;
            unsigned answer = Tell(callback, context, kind == FILEOP_COPY ? SPFILENOTIFY_STARTCOPY : SPFILENOTIFY_STARTDELETE,
                                   pointer(paths));
            // FILEOP_DOIT, which equals FILEOP_RETRY, tries again after NEEDMEDIA or an error.
            // FILEOP_SKIP leaves this file and moves on, and FILEOP_ABORT stops the whole commit.
            while (answer == FILEOP_DOIT) {
                paths.Error.clear();
                if (kind == FILEOP_COPY && !QFileInfo(paths.Source).isFile()) {
                    answer = Tell(callback, context, SPFILENOTIFY_NEEDMEDIA, pointer(paths));
                    continue;
                }
                const bool done = kind == FILEOP_COPY ? CopyOne(paths.Source, paths.Target, paths.Error)
                                                      : DeleteOne(paths.Target, paths.Error);
                if (done)
                    break;
                answer = Tell(callback, context, kind == FILEOP_COPY ? SPFILENOTIFY_COPYERROR : SPFILENOTIFY_DELETEERROR,
                              pointer(paths));
            }
            if (answer == FILEOP_ABORT) {
                // The message uses the last error seen, or, when there was none, says that the
                // file was stopped.
                ok = Fail(paths.Error.isEmpty() ? QStringLiteral("the installation of %1 was stopped").arg(Native(paths.Target))
                                                : QStringLiteral("%1: %2").arg(Native(paths.Target), paths.Error));
                break;
            }
            // Only a completed operation gets its end notification. A completed deletion also
            // prunes the folders emptied up to its root.
            if (answer == FILEOP_DOIT) {
                Tell(callback, context, kind == FILEOP_COPY ? SPFILENOTIFY_ENDCOPY : SPFILENOTIFY_ENDDELETE, pointer(paths));
                if (kind == FILEOP_DELETE)
                    RemoveEmptyFolders(paths.Target, op->root);
            }
        }
        // The end of the pass is still told after an abort, before the commit leaves.
        if (!ops.empty())
            Tell(callback, context, SPFILENOTIFY_ENDSUBQUEUE, kind);
        if (!ok)
            break;
        if (kind == FILEOP_DELETE)
            for (const Operation* op : folders)
                RemoveEmptyFolders(op->file.paths.Target + QStringLiteral("/-"), op->root);
    }
    // The end of the queue is always told, with 1 for success and 0 otherwise.
    Tell(callback, context, SPFILENOTIFY_ENDQUEUE, ok ? 1 : 0);
    return ok;
}

bool SetupInstallFromInfSection(QWidget* owner, HINF inf, const QString& section, unsigned flags, void*,
                                const QString& sourceRoot, unsigned copyFlags, PSP_FILE_CALLBACK callback,
                                void* context)
{
    // Stages run in this order: plans, files, INI files, registry. A failure in a later stage
    // leaves the earlier stages done.
    const CInfSection* install = InstallSection(inf, section);
    if (!install)
        return false;
    // Everything is checked before anything is changed.
    std::vector<RegistryStep> registry;
    std::map<QString, std::vector<IniStep>> inis;
    if ((flags & SPINST_REGISTRY) && !PlanRegistry(*inf, *install, registry))
        return false;
    if ((flags & SPINST_INIFILES) && !PlanInis(*inf, *install, inis))
        return false;
    if (flags & SPINST_FILES) {
        // A queue of its own on the stack, so the caller never sees these operations.
        CFileQueue queue;
        if (!QueueSection(*inf, *install, sourceRoot, copyFlags, queue.operations)
            || !SetupCommitFileQueue(owner, &queue, callback, context))
            return false;
    }
    for (const auto& [file, steps] : inis)
        if (!UpdateIniFile(file, steps))
            return false;
    // The registry is applied last, after every INI file was written.
    return ApplyRegistry(registry);
}
