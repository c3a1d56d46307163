/*
 * Keeps file paths most recent first, capped at the maximum size, and moves them to and from a
 * profile section whose entries are the prefix followed by 1 to N. Add and ReadList store paths
 * made absolute and clean, so one file written two ways ends up as a single entry.
 */
#include "platform/settings/RecentFileList.h"

#include <QDir>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString Normalised(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

CRecentFileList::CRecentFileList(int maxSize, QString section, QString entryPrefix)
    : m_maxSize(std::max(maxSize, 0)), m_section(std::move(section)), m_entryPrefix(std::move(entryPrefix))
{
}

void CRecentFileList::Insert(const QString& path)
{
    // Removing first makes a repeat move to the front. With size 4 and [a,b,c,d], adding c gives
    // [c,a,b,d], and adding e gives [e,a,b,c].
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_maxSize)
        m_files.removeLast();
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    Insert(Normalised(path));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void CRecentFileList::ReadList(const CProfile& profile)
{
    m_files.clear();
    // Only entries 1 to the maximum size are read. A negative size was clamped to 0, so nothing is
    // read.
    for (int i = 1; i <= m_maxSize; ++i) {
        const QString path = profile.GetProfileString(m_section, m_entryPrefix + QString::number(i));
        if (!path.isEmpty() && !m_files.contains(Normalised(path)))
            m_files.append(Normalised(path));
    }
}

bool CRecentFileList::WriteList(CProfile& profile) const
{
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < m_files.size(); ++i)
        entries.emplace_back(m_entryPrefix + QString::number(i + 1), m_files[i]);
    return profile.WriteProfileSection(m_section, entries);
}
