/*
 * Keeps tip identifiers in a vector, in the order they were added, and finds them by position or
 * by identifier.
 */
#include "CSelectTips.h"

#include <cstddef>

CSelectTips::CSelectTips() {}
CSelectTips::CSelectTips(const CSelectTips& other) : m_ids(other.m_ids) {}
CSelectTips& CSelectTips::operator=(const CSelectTips& other)
{
    m_ids = other.m_ids;
    return *this;
}
CSelectTips::~CSelectTips() {}

int CSelectTips::GetCount() const { return (int)m_ids.size(); }

// Gives 0 for an index outside the list.
long CSelectTips::GetAt(int index) const
{
    return index >= 0 && index < (int)m_ids.size() ? m_ids[index] : 0;
}

int CSelectTips::Find(long id) const
{
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return (int)i;
    return -1;
}

// Does not look for duplicates; the new index is returned.
int CSelectTips::Add(long id)
{
    m_ids.push_back(id);
    return (int)m_ids.size() - 1;
}

int CSelectTips::Append(const CSelectTips& other)
{
    const std::vector<long> copy = other.m_ids;   // other may be this set
    m_ids.insert(m_ids.end(), copy.begin(), copy.end());
    return (int)copy.size();
}

// Removes only the first entry with this identifier, so one added twice stays once.
int CSelectTips::UnSelectTipID(long id)
{
    const int i = Find(id);
    if (i < 0)
        return 0;
    m_ids.erase(m_ids.begin() + i);
    return 1;
}

void CSelectTips::RemoveAll() { m_ids.clear(); }
