// The causes of failed reads and writes, as the user reads them: real
// failures of the file layer and of the archive, each given its sentence.

#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/ui/FileErrors.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The text of what `fail` throws; empty when it throws nothing.
QString TextOf(const std::function<void()>& fail, bool saving = false)
{
    // Only std::exception is caught; anything else propagates out of TextOf into the test.
    try {
        fail();
    } catch (const std::exception& e) {
        // saving tells FileErrorText whether the failure happened while writing rather than
        // reading.
        return FileErrorText(e, saving);
    }
    return QString();
}

// A class whose reader only reads a count and a string.
class CTiny : public CObject {
    DECLARE_SERIAL(CTiny)
public:
    void Serialize(CArchive& ar) override
    {
        std::string s;
        // Reads only a string, so a body too short for its declared length fails inside this read.
        ar >> s;
    }
};
// Registers CTiny with schema 1, so a record that names CTiny with schema 7 is refused as an
// unknown version.
IMPLEMENT_SERIAL_SCHEMAS(CTiny, 1, 1, 1);

void Read(std::vector<uint8_t> bytes)
{
    // The archive reads from these bytes in memory, with no file involved.
    CArchive ar(std::move(bytes));
    ar.ReadNewObject(CTiny::StaticClass());
}

// A new-class record: its tag, schema, name, then the object's bytes.
std::vector<uint8_t> Record(const std::string& className, uint16_t schema, const std::vector<uint8_t>& body)
{
    std::string bytes = "\xFF\xFF";
    // The schema is written low byte first.
    bytes += char(schema & 0xFF);
    bytes += char(schema >> 8);
    // The name length takes two bytes with the high one zero, so only names up to 255 characters
    // fit.
    bytes += char(className.size());
    bytes += '\0';
    bytes += className;
    bytes.append(body.begin(), body.end());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

TEST(FileErrors, EveryCauseInTheUsersWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // A 64-byte file read below with a limit of 10 gives the "too large" text.
    const std::string big = dir.filePath("big.bin").toStdString();
    {
        QFile f(QString::fromStdString(big));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'x'));
    }
    const std::string locked = dir.filePath("locked.bin").toStdString();
    {
        QFile f(QString::fromStdString(locked));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Only the owner's write bit is left, so a process that is not root cannot read the file.
        f.setPermissions(QFileDevice::WriteOwner);
    }
    const bool root = ::geteuid() == 0;   // root reads whatever the permissions say
    // No write bit at all: read-only for root too.
    const std::string readOnly = dir.filePath("readonly.kvr").toStdString();
    {
        QFile f(QString::fromStdString(readOnly));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }

    // Each case pairs a failing action with the sentence expected for it; the in-memory cases feed
    // Read records that are truncated, name an unregistered class, carry an unregistered schema or
    // hold unreadable text.
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool saving;
        QString text;
    } cases[] = {
        {"missing file", [&] { CArchive::FromFile(folder + "/absent.kvr", 1000); }, false,
         "Le fichier est introuvable."},
        {"missing folder", [&] { CArchive::FromFile(folder + "/absent/x.kvr", 1000); }, false,
         "Le fichier est introuvable."},
        {"a folder", [&] { CArchive::FromFile(folder, 1000); }, false,
         "Ce nom ne désigne pas un fichier (un dossier porte-t-il ce nom ?)."},
        {"too large", [&] { CArchive::FromFile(big, 10); }, false,
         "Le fichier est trop grand pour être un fichier de ce programme."},
        {"saved into a missing folder",
         [&] {
             // Saving into a missing folder yields the same "introuvable" sentence as reading from
             // one.
             CArchive ar;
             ar.SaveToFile(folder + "/absent/x.kvr");
         },
         true, "Le fichier est introuvable."},
        {"cut short", [] { Read(Record("CTiny", 1, {5, 'a'})); }, false,
         "Le fichier est endommagé : une longueur ou un nombre d'éléments dépasse ce qu'il contient."},
        {"ends inside a record", [] { Read({0xFF, 0xFF, 1}); }, false,
         "Le fichier est incomplet : il s'arrête avant la fin de ses données."},
        {"unknown class", [] { Read(Record("CWindow", 1, {0})); }, false,
         "Le fichier contient un élément d'un type inconnu : ce n'est pas un fichier de ce programme, ou il est "
         "endommagé."},
        {"unknown schema", [] { Read(Record("CTiny", 7, {0})); }, false,
         "Le fichier contient un élément d'une version que ce programme ne lit pas."},
        {"null record", [] { Read({0, 0}); }, false,
         "Le fichier est endommagé : un élément renvoie à un autre qui n'existe pas."},
        {"two-byte text", [] { Read(Record("CTiny", 1, {0xFF, 0xFE, 0xFF})); }, false,
         "Le fichier est endommagé : un texte y est enregistré sous une forme illisible."},
        {"a value the format cannot keep",
         [] { throw CArchiveException(CArchiveException::badValue, "date out of range"); }, true,
         "Une valeur du document ne peut pas être enregistrée dans ce format de fichier."},
        {"anything else", [] { throw std::runtime_error("boom"); }, false, "Le fichier est endommagé."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.fail, c.saving), c.text) << c.what;
    // Skipped under root, since the read would then succeed and throw nothing.
    if (!root) {
        EXPECT_EQ(TextOf([&] { CArchive::FromFile(locked, 1000); }), "L'accès au fichier est refusé.");
    }
    // The file has no write bit, so saving over it must be refused.
    const auto saveOverReadOnly = [&] { CArchive().SaveToFile(readOnly); };
    EXPECT_EQ(TextOf(saveOverReadOnly, true), "L'accès au fichier est refusé.");
}
