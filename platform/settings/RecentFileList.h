#pragma once
// The list of the files opened last, most recent first, kept in a profile
// section ("Recent File List") as entries "File1" to "FileN".

#include "platform/settings/Profile.h"

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int maxSize, QString section = QStringLiteral("Recent File List"),
                             QString entryPrefix = QStringLiteral("File"));

    int GetSize() const { return m_maxSize; }
    int GetCount() const { return int(m_files.size()); }
    // The entry at that place, empty past the end.
    QString operator[](int index) const { return m_files.value(index); }
    const QStringList& Files() const { return m_files; }

    // Puts the file first, made absolute and clean; an entry already naming
    // it moves there, and the last one falls off when the list is full.
    void Add(const QString& path);
    // Removes the entry at that place; nothing past the end.
    void Remove(int index);

    // Reads the entries back in order, leaving out empty ones and repeats.
    void ReadList(const CProfile& profile);
    // Writes the entries and removes those that the list no longer holds.
    bool WriteList(CProfile& profile) const;

private:
    void Insert(const QString& path);

    int m_maxSize;
    QString m_section;
    QString m_entryPrefix;
    QStringList m_files;
};
