// Hash maps: the CMap template and the named maps built on it (CMapStringToPtr,
// CMapStringToOb, CMapStringToString, CMapPtrToPtr, CMapPtrToWord, CMapWordToPtr,
// CMapWordToOb). Text keys compare byte for byte (case matters). Iteration order is the
// hash order; a POSITION from GetStartPosition stays valid while the map is not changed.
#pragma once

#include <cstddef>
#include <cstring>

#include "CObject.h"
#include "CString.h"

// Implements a chained hash map whose elements are separately allocated nodes hanging from a
// bucket array. A key goes through HashKey, and the remainder of that hash by the table size picks
// the bucket; the full hash stays in the node, so a search compares keys only when hashes match
// and iteration can find its bucket again. The array is allocated by InitHashTable or by the first
// insertion, and it does not grow with the count, so a large map needs InitHashTable while still
// empty. The macro at the end derives named, non-template classes with run-time class information.
inline UINT HashKey(const char* key)
{
    UINT h = 0;
    if (key) {
        while (*key)
            h = (h << 5) + h + static_cast<unsigned char>(*key++);
    }
    return h;
}
// Gives the same hash as the const char* overload for text without NUL bytes, but counts bytes
// after an embedded NUL too. For "ab" both give 97 * 33 + 98 = 3299, which is bucket 1 of 17.
inline UINT HashKey(const CString& key)
{
    UINT h = 0;
    const char* p = key.GetString();
    for (int i = 0; i < key.GetLength(); ++i)
        h = (h << 5) + h + static_cast<unsigned char>(p[i]);
    return h;
}
template <class KEY>
inline UINT HashKey(KEY key)
{
    // Integers and pointers: spread the low bits that allocation alignment leaves empty.
    unsigned long long v = static_cast<unsigned long long>((size_t)(key));
    // A pointer 0x1010 gives 0x101 ^ 0x1010 = 0x1111, so the bits above the alignment reach the
    // low end. The shift by 32 folds in the upper half of a 64-bit pointer.
    return static_cast<UINT>((v >> 4) ^ v ^ (v >> 32));
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
        // value() zeroes pointers and numbers, so an element first made by operator[] reads as
        // null or 0.
        explicit CAssoc(ARG_KEY k, UINT h) : pNext(nullptr), nHashValue(h), key(k), value() {}
    };

public:
    explicit CMap(int nBlockSize = 10) : m_pHashTable(nullptr), m_nHashTableSize(17), m_nCount(0) {}
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Sets the number of buckets; only before the first element is added.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
    {
        if (m_nCount != 0 || nHashSize == 0)
            return;
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nHashTableSize = nHashSize;
        // Without bAllocNow the first insertion allocates the table at the new size.
        if (bAllocNow)
            Allocate();
    }

    // rValue is left untouched when the key is missing.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        CAssoc* a = Find(key);
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }

    // Inserts a missing key, even when the caller only reads; use Lookup to test for presence. The
    // reference holds until the element is removed, since nodes never move.
    VALUE& operator[](ARG_KEY key)
    {
        CAssoc* a = Find(key);
        if (a)
            return a->value;
        if (!m_pHashTable)
            Allocate();
        UINT h = HashKey(key);
        a = new CAssoc(key, h);
        a->pNext = m_pHashTable[h % m_nHashTableSize];
        m_pHashTable[h % m_nHashTableSize] = a;
        ++m_nCount;
        return a->value;
    }

    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_pHashTable)
            return FALSE;
        UINT h = HashKey(key);
        CAssoc** link = &m_pHashTable[h % m_nHashTableSize];
        // link addresses the pointer that leads to a, be it the bucket head or a predecessor's
        // pNext, so unlinking needs no special case for the first node.
        for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
            if (a->nHashValue == h && a->key == key) {
                *link = a->pNext;
                delete a;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }

    // Destroys the stored values, but not objects that pointer values refer to. The bucket count
    // is kept for the next insertion.
    void RemoveAll()
    {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                CAssoc* a = m_pHashTable[i];
                while (a) {
                    CAssoc* next = a->pNext;
                    delete a;
                    a = next;
                }
            }
            delete[] m_pHashTable;
        }
        m_pHashTable = nullptr;
        m_nCount = 0;
    }

    // The position is the address of the node GetNextAssoc will return next; null means an empty
    // map.
    POSITION GetStartPosition() const
    {
        if (!m_pHashTable)
            return nullptr;
        for (UINT i = 0; i < m_nHashTableSize; ++i) {
            if (m_pHashTable[i])
                return reinterpret_cast<POSITION>(m_pHashTable[i]);
        }
        return nullptr;
    }

    template <class OUT_KEY>
    void GetNextAssoc(POSITION& rNextPosition, OUT_KEY& rKey, VALUE& rValue) const
    {
        CAssoc* a = reinterpret_cast<CAssoc*>(rNextPosition);
        if (!a)
            ClassLibIndexFault();
        rKey = a->key;
        rValue = a->value;
        CAssoc* next = a->pNext;
        // When the chain ends, the search resumes at the bucket after this node's own: hash 3299
        // with 17 buckets continues at 2. If no later bucket is filled, the position becomes null
        // and ends the iteration.
        for (UINT i = a->nHashValue % m_nHashTableSize + 1; !next && i < m_nHashTableSize; ++i)
            next = m_pHashTable[i];
        rNextPosition = reinterpret_cast<POSITION>(next);
    }

private:
    void Allocate()
    {
        m_pHashTable = new CAssoc*[m_nHashTableSize];
        // new[] leaves the pointers unset, and the chain walks rely on null for an empty bucket.
        std::memset(m_pHashTable, 0, sizeof(CAssoc*) * m_nHashTableSize);
    }
    CAssoc* Find(ARG_KEY key) const
    {
        if (!m_pHashTable)
            return nullptr;
        UINT h = HashKey(key);
        for (CAssoc* a = m_pHashTable[h % m_nHashTableSize]; a; a = a->pNext) {
            if (a->nHashValue == h && a->key == key)
                return a;
        }
        return nullptr;
    }

    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    int m_nCount;
};

#define CLASSLIB_NAMED_MAP(name, KEY, ARG_KEY, VALUE, ARG_VALUE)  \
    class CLASSLIB_API name : public CMap<KEY, ARG_KEY, VALUE, ARG_VALUE> { \
        DECLARE_DYNAMIC(name)                                      \
    public:                                                        \
        explicit name(int nBlockSize = 10);                        \
        ~name() override;                                          \
    };

// The text maps take const char* but store a CString, so they keep their own copy of the key.
CLASSLIB_NAMED_MAP(CMapStringToPtr, CString, const char*, void*, void*)
CLASSLIB_NAMED_MAP(CMapStringToOb, CString, const char*, CObject*, CObject*)
CLASSLIB_NAMED_MAP(CMapStringToString, CString, const char*, CString, const char*)
CLASSLIB_NAMED_MAP(CMapPtrToPtr, void*, void*, void*, void*)
CLASSLIB_NAMED_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
CLASSLIB_NAMED_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
CLASSLIB_NAMED_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)
