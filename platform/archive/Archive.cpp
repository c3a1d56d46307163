/*
 * Carries the archive's byte format: bounds-checked reads, appended writes, length-prefixed
 * strings and counts, and object records. A class is named once per archive and referred to by
 * index afterwards. One counter, m_nMapCount, numbers class records and objects alike, in the
 * order they appear. The writer and the reader must both advance it at the same steps, or indexes
 * stop matching. When loading, m_loadedClasses tells which indexes are class records, and
 * m_indexClasses gives the class of each object index. Classes find their way into records through
 * a name registry that their translation units fill at start-up.
 */
#include "platform/archive/Archive.h"

#include "platform/archive/LittleEndian.h"
#include "platform/archive/SafeFile.h"

#include <cstring>
#include <map>

namespace {

// Tag values of object records. 0xFFFF opens a new class record. A 16-bit tag with its top bit set
// refers to a known class index. 0x7FFF announces a 32-bit tag, which marks class indexes with its
// own top bit.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kBigObjectTag = 0x7FFF;
// Bounds the class name a record may carry, so that reading one allocates at most this much.
constexpr size_t kMaxClassNameLength = 64;

std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    // Being function-local, the map is built on first use. Registrations made by other translation
    // units' static initialisers therefore never meet an unconstructed map.
    static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
    return registry;
}

} // namespace

// The message is the cause's text, followed by ": detail" only when a detail is given.
CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error(std::string(CauseText(cause)) + (detail.empty() ? "" : ": " + detail)), m_cause(cause)
{
}

// The file layer's message becomes the detail, and its cause and system error number are kept for
// callers that word the failure themselves.
CArchiveException::CArchiveException(const CFileException& error)
    : CArchiveException(fileError, error.what())
{
    m_fileCause = error.m_cause;
    m_lOsError = error.m_lOsError;
}

const char* CArchiveException::CauseText(Cause cause)
{
    switch (cause) {
    case endOfFile: return "unexpected end of file";
    case badSchema: return "bad schema";
    case badClass: return "unknown class";
    case wrongClass: return "record of the wrong class";
    case badIndex: return "bad object index";
    case nullObject: return "null object record";
    case backReference: return "reference to an object already read";
    case sizeOverRemaining: return "size larger than what remains";
    case badString: return "bad string";
    case badValue: return "unusable value";
    case fileError: return "file error";
    }
    // Reached only for a value outside the enumeration.
    return "archive error";
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    auto& registry = Registry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* pClass)
{
    // A second class registered under the same name replaces the first.
    Registry()[pClass->m_lpszClassName] = pClass;
}

CArchive::CArchive() : m_mode(store) {}

// m_input views m_buffer, so m_buffer must be declared, and therefore built, before m_input.
CArchive::CArchive(std::vector<uint8_t> bytes) : m_mode(load), m_buffer(std::move(bytes)), m_input(m_buffer) {}

// m_buffer stays empty here; the span points into the caller's storage.
CArchive::CArchive(std::span<const uint8_t> bytes) : m_mode(load), m_input(bytes) {}

CArchive CArchive::FromFile(const std::string& path, size_t maxBytes)
{
    try {
        return CArchive(ReadWholeFile(path, maxBytes));
    } catch (const CFileException& e) {
        // File failures leave as archive exceptions with cause fileError, so callers catch one
        // exception type.
        throw CArchiveException(e);
    }
}

void CArchive::SaveToFile(const std::string& path) const
{
    try {
        WriteFileReplacing(path, m_buffer);
    } catch (const CFileException& e) {
        throw CArchiveException(e);
    }
}

void CArchive::Need(size_t size) const
{
    // Example: at byte 10, with 2 bytes left, a 4-byte read throws endOfFile.
    if (size > Remaining())
        throw CArchiveException(CArchiveException::endOfFile,
                                "at byte " + std::to_string(m_pos) + ", " + std::to_string(size) +
                                    " bytes needed, " + std::to_string(Remaining()) + " left");
}

void CArchive::Write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Write only appends and never checks the mode.
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

void CArchive::Read(void* data, size_t size)
{
    Need(size);
    if (size == 0)
        return; // an empty read may come with no buffer at all
    std::memcpy(data, m_input.data() + m_pos, size);
    m_pos += size;
}

// Numbers are stored little-endian, as on the machines that wrote the files.
namespace {
template <class T>
void StoreLittleEndian(CArchive& ar, T value)
{
    uint8_t bytes[sizeof(T)];
    kalvor::le::Store<T>(bytes, value);
    ar.Write(bytes, sizeof(T));
}

template <class T>
T LoadLittleEndian(CArchive& ar)
{
    uint8_t bytes[sizeof(T)];
    ar.Read(bytes, sizeof(T));
    return kalvor::le::Load<T>(bytes);
}
} // namespace

CArchive& CArchive::operator<<(int32_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(uint32_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(uint16_t v) { StoreLittleEndian(*this, v); return *this; }
// A single byte has no byte order, so it bypasses the little-endian helpers.
CArchive& CArchive::operator<<(uint8_t v) { Write(&v, 1); return *this; }
CArchive& CArchive::operator>>(int32_t& v) { v = LoadLittleEndian<int32_t>(*this); return *this; }
CArchive& CArchive::operator>>(uint32_t& v) { v = LoadLittleEndian<uint32_t>(*this); return *this; }
CArchive& CArchive::operator>>(uint16_t& v) { v = LoadLittleEndian<uint16_t>(*this); return *this; }
CArchive& CArchive::operator>>(uint8_t& v) { Read(&v, 1); return *this; }

CArchive& CArchive::operator<<(double v)
{
    uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    // The bit pattern is copied rather than the value converted, so the stored double round-trips
    // exactly.
    std::memcpy(&bits, &v, sizeof v);
    StoreLittleEndian(*this, bits);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    uint64_t bits = LoadLittleEndian<uint64_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator<<(const std::string& s)
{
    size_t length = s.size();
    // Lengths below 255 take one byte; 300 is stored as 0xFF then a 16-bit 300. Lengths of 0xFFFE
    // and above take 0xFF, 0xFFFF and a 32-bit length. They avoid the 16-bit form because the
    // reader refuses 0xFFFE there.
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(length);
    } else {
        if (length > 0xFFFFFFFFu)
            throw CArchiveException(CArchiveException::badString, "string too long to store");
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(length);
    }
    Write(s.data(), length);
    return *this;
}

uint32_t CArchive::ReadStringLength()
{
    uint8_t b;
    *this >> b;
    uint32_t length = b;
    if (b == 0xFF) {
        uint16_t w;
        *this >> w;
        length = w;
        // 0xFFFE after 0xFF marks the two-byte text form, which is refused; m_pos - 3 points back
        // at the 0xFF byte.
        if (w == 0xFFFE)
            throw CArchiveException(CArchiveException::badString,
                                    "two-byte text at byte " + std::to_string(m_pos - 3));
        if (w == 0xFFFF)
            *this >> length;
    }
    // The length is checked against what remains before any string is built, so a forged length
    // allocates nothing.
    if (length > Remaining())
        throw CArchiveException(CArchiveException::sizeOverRemaining,
                                "string of " + std::to_string(length) + " bytes at byte " + std::to_string(m_pos) +
                                    ", " + std::to_string(Remaining()) + " left");
    return length;
}

CArchive& CArchive::operator>>(std::string& s)
{
    const uint32_t length = ReadStringLength();
    // No Need call is required here, since ReadStringLength has already checked the bytes are
    // there.
    s.assign(reinterpret_cast<const char*>(m_input.data() + m_pos), length);
    m_pos += length;
    return *this;
}

void CArchive::WriteCount(size_t count)
{
    // Example: 70000 is written as 0xFFFF followed by the 32-bit value 70000; 500 takes just the
    // 16-bit form.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        if (count > 0xFFFFFFFFu)
            throw CArchiveException(CArchiveException::sizeOverRemaining, "count too large to store");
        *this << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(count);
    }
}

uint32_t CArchive::ReadCount(size_t minItemBytes)
{
    uint16_t w;
    *this >> w;
    uint32_t count = w;
    if (w == 0xFFFF)
        *this >> count;
    // The product is taken in 64 bits so it cannot wrap. Example: a count of 1000 with
    // minItemBytes 4 and 100 bytes left is refused.
    if (static_cast<uint64_t>(count) * minItemBytes > Remaining())
        throw CArchiveException(CArchiveException::sizeOverRemaining,
                                "count of " + std::to_string(count) + " at byte " + std::to_string(m_pos) + ", " +
                                    std::to_string(Remaining()) + " bytes left");
    return count;
}

void CArchive::WriteStringList(const std::vector<std::string>& list)
{
    WriteCount(list.size());
    for (const auto& s : list)
        *this << s;
}

std::vector<std::string> CArchive::ReadStringList()
{
    const uint32_t count = ReadCount(1); // every string takes at least its length byte
    // The strings are walked through before the list is built: a count that
    // the data does not bear out fails here, having cost no memory, and the
    // list then holds exactly the strings that are there.
    const size_t first = m_pos;
    // Each length is checked against what remains from its own position, so the walk stops at the
    // first string that does not fit.
    for (uint32_t i = 0; i < count; ++i)
        m_pos += ReadStringLength();
    // Back to the first string, so the second pass reads the same bytes again.
    m_pos = first;
    std::vector<std::string> list;
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string s;
        *this >> s;
        list.push_back(std::move(s));
    }
    return list;
}

void CArchive::WriteClass(const CRuntimeClass* pClass)
{
    // A class already written in this archive is referred to by index. Index 3 gives the tag
    // 0x8003; an index of 0x7FFF or more gives 0x7FFF followed by 0x80000000 | index.
    auto known = m_storedClasses.find(pClass);
    if (known != m_storedClasses.end()) {
        uint32_t index = known->second;
        if (index < kBigObjectTag)
            *this << static_cast<uint16_t>(kClassTag | index);
        else
            *this << kBigObjectTag << (kBigClassTag | index);
        return;
    }
    size_t nameLength = std::strlen(pClass->m_lpszClassName);
    *this << kNewClassTag << pClass->m_wSchema << static_cast<uint16_t>(nameLength);
    Write(pClass->m_lpszClassName, nameLength);
    // The class record takes the next index from the counter that objects also use.
    m_storedClasses.emplace(pClass, m_nMapCount++);
}

void CArchive::WriteObject(const CObject& object)
{
    WriteClass(object.GetRuntimeClass());
    // The object takes an index before its fields are written, matching CreateAndRead on loading,
    // so nested objects get the same later indexes on both sides.
    ++m_nMapCount;
    // Serialize serves loading too and so is not const; the cast lets one method do both.
    const_cast<CObject&>(object).Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* required)
{
    uint32_t schema = 0, referenced = 0;
    const CRuntimeClass* pClass = ReadRecordClass(required, false, schema, referenced);
    // With references refused, ReadRecordClass either throws or returns a class, so CreateAndRead
    // never sees null.
    return CreateAndRead(pClass, schema);
}

CArchive::ObjectOrReference CArchive::ReadObjectOrReference(const CRuntimeClass* required)
{
    uint32_t schema = 0, referenced = 0;
    const CRuntimeClass* pClass = ReadRecordClass(required, true, schema, referenced);
    if (!pClass)
        return {nullptr, referenced};
    // The index is taken before CreateAndRead advances the counter, so it is the index the new
    // object occupies.
    uint32_t index = m_nMapCount;
    return {CreateAndRead(pClass, schema), index};
}

const CRuntimeClass* CArchive::ReadRecordClass(const CRuntimeClass* required, bool allowReference,
                                               uint32_t& schema, uint32_t& referenced)
{
    size_t recordStart = m_pos;
    uint16_t wTag;
    *this >> wTag;

    const CRuntimeClass* pClass = nullptr;
    if (wTag == kNewClassTag) {
        uint16_t wSchema, nameLength;
        *this >> wSchema >> nameLength;
        // An empty or overlong name is refused before its bytes are read or allocated.
        if (nameLength == 0 || nameLength > kMaxClassNameLength)
            throw CArchiveException(CArchiveException::badClass,
                                    "class name of " + std::to_string(nameLength) + " bytes at byte " +
                                        std::to_string(recordStart));
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        pClass = CRuntimeClass::FromName(name);
        if (!pClass)
            throw CArchiveException(CArchiveException::badClass, "\"" + name + "\"");
        if (!pClass->AcceptsSchema(wSchema))
            throw CArchiveException(CArchiveException::badSchema,
                                    name + " schema " + std::to_string(wSchema));
        schema = wSchema;
        // The class record takes an index, and its m_indexClasses slot stays null, so a later
        // object reference to it fails the check below.
        m_loadedClasses.emplace(m_nMapCount++, LoadedClass{pClass, schema});
        m_indexClasses.push_back(nullptr);
    } else {
        uint32_t obTag;
        if (wTag == kBigObjectTag)
            *this >> obTag;
        else
            obTag = (static_cast<uint32_t>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);

        if (!(obTag & kBigClassTag)) {
            // A null record, or a reference to an object read before: only a
            // caller that keeps the earlier objects may take the latter.
            if (obTag == 0)
                throw CArchiveException(CArchiveException::nullObject, "at byte " + std::to_string(recordStart));
            // Refused are object indexes not yet handed out and indexes that belong to class
            // records.
            if (obTag >= m_nMapCount || m_loadedClasses.count(obTag))
                throw CArchiveException(CArchiveException::badIndex,
                                        "object " + std::to_string(obTag) + " at byte " + std::to_string(recordStart));
            if (!allowReference)
                throw CArchiveException(CArchiveException::backReference,
                                        "object " + std::to_string(obTag) + " at byte " +
                                            std::to_string(recordStart));
            // m_indexClasses holds index i at i - 1; the size test keeps the lookup in range.
            const CRuntimeClass* earlier = obTag <= m_indexClasses.size() ? m_indexClasses[obTag - 1] : nullptr;
            if (!earlier)
                throw CArchiveException(CArchiveException::badIndex,
                                        "object " + std::to_string(obTag) + " at byte " + std::to_string(recordStart));
            // The earlier object must be of the required class, just as a new one must.
            if (required && earlier != required)
                throw CArchiveException(CArchiveException::wrongClass,
                                        std::string(earlier->m_lpszClassName) + " where " +
                                            required->m_lpszClassName + " is expected, at byte " +
                                            std::to_string(recordStart));
            referenced = obTag;
            return nullptr;
        }
        uint32_t classIndex = obTag & ~kBigClassTag;
        auto known = m_loadedClasses.find(classIndex);
        // A class reference must name a class record already read in this archive; its schema
        // comes from that record.
        if (known == m_loadedClasses.end())
            throw CArchiveException(CArchiveException::badIndex,
                                    "class " + std::to_string(classIndex) + " at byte " + std::to_string(recordStart));
        pClass = known->second.pClass;
        schema = known->second.schema;
    }

    // The class is checked before anything of it is built, so that a record
    // cannot make the reader descend into structures that do not belong here.
    if (required && pClass != required)
        throw CArchiveException(CArchiveException::wrongClass,
                                std::string(pClass->m_lpszClassName) + " where " + required->m_lpszClassName +
                                    " is expected, at byte " + std::to_string(recordStart));
    return pClass;
}

std::unique_ptr<CObject> CArchive::CreateAndRead(const CRuntimeClass* pClass, uint32_t schema)
{
    std::unique_ptr<CObject> object(pClass->m_pfnCreateObject());
    // The index is taken and the class noted before Serialize. Objects nested inside therefore
    // take later indexes, as on the writer's side.
    ++m_nMapCount;
    m_indexClasses.push_back(pClass);
    // A nested read overwrites this schema, so Serialize should fetch GetObjectSchema before it
    // reads any nested object.
    m_nObjectSchema = schema;
    object->Serialize(*this);
    return object;
}
