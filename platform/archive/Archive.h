#pragma once
// The archive encoding shared by every data file of the system: little-endian
// numbers, length-prefixed single-byte strings, counts and object records that
// name their class once per archive and refer to it by index afterwards.

#include "platform/archive/SafeFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CArchive;
class CObject;

// A read or write that cannot go on. The cause says why; the text says where.
class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        endOfFile,         // the data ends before a field is complete
        badSchema,         // a class record carries a schema its class does not read
        badClass,          // a class record names no serialisable class
        wrongClass,        // a record of a class that does not belong where it stands
        badIndex,          // a tag refers to an index that was never read, or to a class as object
        nullObject,        // a null record where an element must stand
        backReference,     // a reference to an earlier object where a new element must stand
        sizeOverRemaining, // a count or length larger than what remains
        badString,         // a string form the system does not read
        badValue,          // a field holds a value its reader cannot work with
        fileError,         // the file cannot be read or written
    };

    CArchiveException(Cause cause, const std::string& detail);
    // A file that cannot be read or written (fileError), with what the file
    // layer found.
    explicit CArchiveException(const CFileException& error);
    Cause m_cause;
    CFileException::Cause m_fileCause = CFileException::generic;   // for fileError
    int m_lOsError = 0;                                            // for fileError

    static const char* CauseText(Cause cause);
};

// What an archive knows of a serialisable class: its stored name, the schema it
// writes, the schemas it reads, and how to create an empty one.
struct CRuntimeClass {
    const char* m_lpszClassName;
    uint16_t m_wSchema;
    uint16_t m_wMinSchema;
    uint16_t m_wMaxSchema;
    CObject* (*m_pfnCreateObject)();

    bool AcceptsSchema(uint32_t schema) const { return schema >= m_wMinSchema && schema <= m_wMaxSchema; }

    // The registry of serialisable classes, by the name stored in class records.
    static const CRuntimeClass* FromName(std::string_view name);
    static void Register(const CRuntimeClass* pClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};

// Registers a class with the registry when its translation unit is loaded.
struct CClassRegistration {
    explicit CClassRegistration(const CRuntimeClass* pClass) { CRuntimeClass::Register(pClass); }
};

#define DECLARE_SERIAL(class_name)                                            \
public:                                                                       \
    static const CRuntimeClass class##class_name;                             \
    static const CRuntimeClass* StaticClass() { return &class##class_name; }  \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##class_name; }

// A class that writes `schema` and reads any schema from `min_schema` to `max_schema`.
#define IMPLEMENT_SERIAL_SCHEMAS(class_name, schema, min_schema, max_schema)  \
    const CRuntimeClass class_name::class##class_name = {                     \
        #class_name, schema, min_schema, max_schema,                          \
        []() -> CObject* { return new class_name; }};                         \
    static const CClassRegistration s_register##class_name(&class_name::class##class_name)

#define IMPLEMENT_SERIAL(class_name, schema) IMPLEMENT_SERIAL_SCHEMAS(class_name, schema, schema, schema)

class CArchive {
public:
    enum Mode { store, load };

    // An archive that writes into memory.
    CArchive();
    // An archive that reads the given bytes, which it keeps.
    explicit CArchive(std::vector<uint8_t> bytes);
    // An archive that reads bytes owned by the caller, who keeps them alive.
    explicit CArchive(std::span<const uint8_t> bytes);
    // Moving keeps the bytes' storage, so what is being read stays valid.
    CArchive(CArchive&&) = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Reads a whole file into a loading archive. Files larger than maxBytes are refused.
    static CArchive FromFile(const std::string& path, size_t maxBytes = kMaxFileBytes);
    // Writes what has been stored so far to a file, beside it first, then in its place.
    void SaveToFile(const std::string& path) const;

    static constexpr size_t kMaxFileBytes = size_t(512) << 20;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // What has been written (storing).
    const std::vector<uint8_t>& Buffer() const { return m_buffer; }
    // Reading position.
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_input.size() - m_pos; }

    // Numbers.
    CArchive& operator<<(int32_t v);
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(uint16_t v);
    CArchive& operator<<(uint8_t v);
    CArchive& operator<<(double v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(double& v);

    // Strings: the stored bytes, unchanged.
    CArchive& operator<<(const std::string& s);
    CArchive& operator>>(std::string& s);

    // Writes the fields when storing, reads them in the same order when loading.
    template <class... T>
    void Exchange(T&... fields)
    {
        if (IsStoring())
            ((*this << fields), ...);
        else
            ((*this >> fields), ...);
    }

    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);

    // Counts of lists. Reading checks that `count` items of at least
    // `minItemBytes` each can still follow.
    void WriteCount(size_t count);
    uint32_t ReadCount(size_t minItemBytes);

    // Lists of strings. Reading allocates the list only once every string
    // of it has been found in the data.
    void WriteStringList(const std::vector<std::string>& list);
    std::vector<std::string> ReadStringList();

    // Object records. Writing emits the class record (or its index) and the
    // object's fields. Reading creates the recorded object, which must be of
    // class `required`, and reads its fields; a null record or a reference to
    // an object read before is refused, since every element has one owner.
    void WriteObject(const CObject& object);
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* required);

    // Typed form, for classes declared with DECLARE_SERIAL.
    template <class T>
    std::unique_ptr<T> ReadNewObject()
    {
        return std::unique_ptr<T>(static_cast<T*>(ReadNewObject(T::StaticClass()).release()));
    }

    // One entry of a list whose writer may have stored the same object twice:
    // either a new object of class `required`, with the index it takes in this
    // archive, or, for a record that refers to an object read before, no
    // object and the index of that earlier object (which was of class
    // `required` too). The archive keeps no pointer to what it has read: the
    // caller, who owns the objects, finds the earlier one by its index.
    // A null record is refused as ReadNewObject refuses it.
    struct ObjectOrReference {
        std::unique_ptr<CObject> object; // null for a reference
        uint32_t index = 0;
    };
    ObjectOrReference ReadObjectOrReference(const CRuntimeClass* required);

    template <class T>
    struct TypedObjectOrReference {
        std::unique_ptr<T> object;
        uint32_t index = 0;
    };
    template <class T>
    TypedObjectOrReference<T> ReadObjectOrReference()
    {
        ObjectOrReference read = ReadObjectOrReference(T::StaticClass());
        return {std::unique_ptr<T>(static_cast<T*>(read.object.release())), read.index};
    }

    // The schema of the class record of the object being read.
    uint32_t GetObjectSchema() const { return m_nObjectSchema; }

    // The next index an object or class record takes in this archive.
    uint32_t NextIndex() const { return m_nMapCount; }

private:
    void Need(size_t size) const;
    // A string's length prefix, checked against what remains.
    uint32_t ReadStringLength();
    void WriteClass(const CRuntimeClass* pClass);
    // Reads a record's tag and class; fills `referenced` instead for a record
    // that refers to an earlier object, when `allowReference`.
    const CRuntimeClass* ReadRecordClass(const CRuntimeClass* required, bool allowReference, uint32_t& schema,
                                         uint32_t& referenced);
    std::unique_ptr<CObject> CreateAndRead(const CRuntimeClass* pClass, uint32_t schema);

    struct LoadedClass {
        const CRuntimeClass* pClass;
        uint32_t schema;
    };

    Mode m_mode;
    std::vector<uint8_t> m_buffer;     // what is written, or the bytes kept for reading
    std::span<const uint8_t> m_input;  // what is read
    size_t m_pos = 0;
    uint32_t m_nMapCount = 1;
    uint32_t m_nObjectSchema = 0;
    std::unordered_map<uint32_t, LoadedClass> m_loadedClasses;         // by index, when loading;
                                                                      // other indexes below the count are objects
    std::vector<const CRuntimeClass*> m_indexClasses; // when loading, for index i at i - 1: the class of the
                                                      // object read there, or null for a class record
    std::unordered_map<const CRuntimeClass*, uint32_t> m_storedClasses; // when storing
};
