// CSelectTips: an ordered set of tip identifiers that the data-access library's set
// operations take and fill (GetTipList, RemoveTip, PutTipToFukuro, RemoveTipFromFukuro).
// Identifiers keep the order in which they were added; the same identifier may be added
// more than once, and UnSelectTipID drops its first occurrence.
//
// Of the set, the suite's libraries use only what any set of identifiers gives: they make
// and destroy it, empty it (RemoveAll), add to it (Add), read it (GetCount, GetAt) and
// drop an identifier (UnSelectTipID). The copy, Append and Find are this stand-in's own,
// for its tests.
#pragma once

#include <vector>

#include "WexaApi.h"

class WEXA_API CSelectTips {
public:
    CSelectTips();
    CSelectTips(const CSelectTips& other);
    CSelectTips& operator=(const CSelectTips& other);
    virtual ~CSelectTips();

    int GetCount() const;
    long GetAt(int index) const;          // 0 outside the set
    int Find(long id) const;              // index of the first occurrence, or -1
    int Add(long id);                     // index of the new entry
    int Append(const CSelectTips& other); // count added
    int UnSelectTipID(long id);           // non-zero when the identifier was there
    void RemoveAll();

private:
    std::vector<long> m_ids;
};
