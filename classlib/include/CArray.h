// Arrays: the CArray template and the named arrays built on it (CByteArray, CWordArray,
// CDWordArray, CUIntArray, CPtrArray, CObArray, CStringArray).
//
// Elements are kept in one block; SetSize constructs and destroys them as it grows and
// shrinks. An index outside the array is a caller's fault that would corrupt memory, so it
// stops the process at once instead (ClassLibIndexFault). Pointer arrays never own what
// their elements point at.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "CObject.h"
#include "CString.h"

// Holds a typed sequence in one malloc block of raw storage, of which the first m_nSize slots are
// live objects and the rest, up to m_nMaxSize, unconstructed memory. SetSize is the centre:
// SetAtGrow, Add, Append, Copy and InsertAt grow through it and then assign into the new slots.
// RemoveAt shrinks in place and keeps the block, while RemoveAll gives it back. Growing may move
// the elements, so a pointer or reference taken from GetData or ElementAt must not be kept across
// a call that can grow, FreeExtra or RemoveAll.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    ~CArray() override { RemoveAll(); }

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    // Gives -1 when the array is empty, so a loop up to and including this bound then runs no
    // pass.
    int GetUpperBound() const { return m_nSize - 1; }

    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        if (nNewSize < 0)
            ClassLibIndexFault();
        // The default of -1 keeps the step set earlier, and RemoveAll does not reset it either.
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            RemoveAll();
            return;
        }
        if (nNewSize > m_nMaxSize) {
            // Without a set step the block grows by an eighth of the size, held between 4 and
            // 1024. A full array of 100 asked for 101 gets room for 112.
            int grow = m_nGrowBy > 0 ? m_nGrowBy : (m_nSize / 8 < 4 ? 4 : (m_nSize / 8 > 1024 ? 1024 : m_nSize / 8));
            int newMax = m_nMaxSize + grow;
            if (newMax < nNewSize)
                newMax = nNewSize;
            // The new block is obtained before the old one is touched, so a failed allocation
            // leaves the elements and the size as they were.
            TYPE* fresh = static_cast<TYPE*>(std::malloc(sizeof(TYPE) * static_cast<size_t>(newMax)));
            if (!fresh)
                throw std::bad_alloc();
            // Each element is moved by its constructor and the old one destroyed, because a
            // bytewise copy would break types that manage resources.
            for (int i = 0; i < m_nSize; ++i) {
                new (&fresh[i]) TYPE(std::move(m_pData[i]));
                m_pData[i].~TYPE();
            }
            std::free(m_pData);
            m_pData = fresh;
            m_nMaxSize = newMax;
        }
        // At most one of these two loops runs. The empty parentheses value-initialise, so numbers
        // start at zero and pointers at null.
        for (int i = m_nSize; i < nNewSize; ++i)
            new (&m_pData[i]) TYPE();
        for (int i = nNewSize; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        m_nSize = nNewSize;
    }

    void FreeExtra()
    {
        if (m_nSize == m_nMaxSize)
            return;
        if (m_nSize == 0) {
            RemoveAll();
            return;
        }
        TYPE* fresh = static_cast<TYPE*>(std::malloc(sizeof(TYPE) * static_cast<size_t>(m_nSize)));
        // Without memory for a tighter block the array simply keeps its larger one, which is still
        // valid.
        if (!fresh)
            return;
        for (int i = 0; i < m_nSize; ++i) {
            new (&fresh[i]) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        std::free(m_pData);
        m_pData = fresh;
        m_nMaxSize = m_nSize;
    }

    void RemoveAll()
    {
        for (int i = 0; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    }

    // Returns a copy, so changing the result does not change the array; ElementAt gives a
    // reference.
    TYPE GetAt(int nIndex) const { return m_pData[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
    TYPE& ElementAt(int nIndex) { return m_pData[Checked(nIndex)]; }
    const TYPE& ElementAt(int nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    const TYPE& operator[](int nIndex) const { return ElementAt(nIndex); }
    TYPE* GetData() { return m_pData; }
    const TYPE* GetData() const { return m_pData; }

    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            ClassLibIndexFault();
        // An index past the end fills the gap with default elements: SetAtGrow(5, x) on a size of
        // 3 gives size 6, with 3 and 4 default.
        if (nIndex >= m_nSize) {
            TYPE copy(newElement);   // the element may live in this array
            SetSize(nIndex + 1);
            m_pData[nIndex] = std::move(copy);
            return;
        }
        m_pData[nIndex] = newElement;
    }

    int Add(ARG_TYPE newElement)
    {
        int index = m_nSize;
        SetAtGrow(index, newElement);
        return index;
    }

    int Append(const CArray& src)
    {
        int old = m_nSize;
        // Appending to itself needs a temporary, since SetSize would also raise src.m_nSize, the
        // loop's bound. With 3 elements the loop would run to 6 and write up to index 8.
        if (&src == this) {
            CArray copy;
            copy.Copy(src);
            return Append(copy);
        }
        SetSize(m_nSize + src.m_nSize);
        for (int i = 0; i < src.m_nSize; ++i)
            m_pData[old + i] = src.m_pData[i];
        return old;
    }

    void Copy(const CArray& src)
    {
        if (&src == this)
            return;
        // An existing block that is large enough is reused; an empty source releases it.
        SetSize(src.m_nSize);
        for (int i = 0; i < src.m_nSize; ++i)
            m_pData[i] = src.m_pData[i];
    }

    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            ClassLibIndexFault();
        // Leaves before any growth, so a count of zero at an index past the end does not lengthen
        // the array.
        if (nCount == 0)
            return;
        // Taken first because newElement may refer to an element that SetSize or the shift moves.
        TYPE copy(newElement);
        if (nIndex >= m_nSize) {
            SetSize(nIndex + nCount);
        } else {
            int old = m_nSize;
            SetSize(m_nSize + nCount);
            // Runs from the back so that no element is overwritten before it has moved. Inserting
            // 2 at index 1 of A, B, C moves C to 4 and B to 3, leaving 1 and 2 to fill.
            for (int i = old - 1; i >= nIndex; --i)
                m_pData[i + nCount] = std::move(m_pData[i]);
        }
        for (int i = 0; i < nCount; ++i)
            m_pData[nIndex + i] = copy;
    }

    void InsertAt(int nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || pNewArray->GetSize() == 0)
            return;
        // The copy allows an array to be inserted into itself. Its first element opens the whole
        // gap in one shift, then the loop writes the real values.
        CArray copy;
        copy.Copy(*pNewArray);
        InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
        for (int i = 0; i < copy.GetSize(); ++i)
            SetAt(nStartIndex + i, copy.GetAt(i));
    }

    void RemoveAt(int nIndex, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize)
            ClassLibIndexFault();
        // Closes the gap from the front, then destroys the leftover tail. Removing 2 at index 1 of
        // A, B, C, D moves D to 1 and destroys slots 2 and 3.
        for (int i = nIndex; i + nCount < m_nSize; ++i)
            m_pData[i] = std::move(m_pData[i + nCount]);
        for (int i = m_nSize - nCount; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        m_nSize -= nCount;
    }

protected:
    int Checked(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            ClassLibIndexFault();
        return nIndex;
    }

    TYPE* m_pData;
    int m_nSize;
    int m_nMaxSize;
    int m_nGrowBy;
};

// Constructor and destructor are only declared here, so a name made with this macro needs their
// definitions, and those behind DECLARE_DYNAMIC, in a source file.
#define CLASSLIB_NAMED_ARRAY(name, TYPE, ARG_TYPE)   \
    class CLASSLIB_API name : public CArray<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(name)                         \
    public:                                           \
        name();                                       \
        ~name() override;                             \
    };

class CObject;
CLASSLIB_NAMED_ARRAY(CByteArray, BYTE, BYTE)
CLASSLIB_NAMED_ARRAY(CWordArray, WORD, WORD)
CLASSLIB_NAMED_ARRAY(CDWordArray, DWORD, DWORD)
CLASSLIB_NAMED_ARRAY(CUIntArray, UINT, UINT)
CLASSLIB_NAMED_ARRAY(CPtrArray, void*, void*)
CLASSLIB_NAMED_ARRAY(CObArray, CObject*, CObject*)
CLASSLIB_NAMED_ARRAY(CStringArray, CString, const CString&)
