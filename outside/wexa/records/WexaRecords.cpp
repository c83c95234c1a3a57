// The data-access library's record operations that its header declares but that the
// libraries using the header compile and export themselves (WexaApi.h): this one source is
// linked into the parts library and into the communication start-up library.
#include <cstring>

#include "CPIMTime.h"
#include "WexaRecords.h"

PASSWD_INF& PASSWD_INF::operator=(const PASSWD_INF& other)
{
    std::memmove(static_cast<void*>(this), &other, sizeof(PASSWD_INF));
    return *this;
}

ACCOUNT& ACCOUNT::operator=(const ACCOUNT& other)
{
    std::memmove(static_cast<void*>(this), &other, sizeof(ACCOUNT));
    return *this;
}

CChkItem& CChkItem::operator=(const CChkItem& other)
{
    m_nTipID = other.m_nTipID;
    m_nKind = other.m_nKind;
    m_nCheck = other.m_nCheck;
    return *this;
}

long long CPIMTimeSpan::GetDays() const
{
    return m_timeSpan / 86400;
}

long long CPIMTimeSpan::GetTotalHours() const
{
    return m_timeSpan / 3600;
}

int CPIMTimeSpan::GetHours() const
{
    return static_cast<int>(GetTotalHours() - 24 * GetDays());
}

long long CPIMTimeSpan::GetTotalMinutes() const
{
    return m_timeSpan / 60;
}

int CPIMTimeSpan::GetMinutes() const
{
    return static_cast<int>(GetTotalMinutes() - 60 * GetTotalHours());
}

long long CPIMTimeSpan::GetTotalSeconds() const
{
    return m_timeSpan;
}

// The seconds within the minute; the same as the low 32 bits of the count minus 60 times
// the total minutes, without wrapping.
int CPIMTimeSpan::GetSeconds() const
{
    return static_cast<int>(m_timeSpan - 60 * GetTotalMinutes());
}

// The list holds identifiers, not heap blocks: nothing is freed with it.
CTipIDList::CTipIDList() {}

CTipIDList::~CTipIDList() {}
