// Doubly linked lists: the CList template and the named lists built on it (CPtrList,
// CObList, CStringList). A POSITION is a node; NULL ends an iteration. Pointer lists never
// own what their elements point at.
#pragma once

#include <new>
#include <utility>

#include "CObject.h"
#include "CString.h"

// Stores elements in heap nodes linked both ways, with the head, the tail and a count kept in step
// by the four single insertions, Unlink and RemoveAll. A POSITION is the node's address under
// another type, so it survives changes elsewhere in the list and dies with its own element. A walk
// starts at GetHeadPosition or GetTailPosition and hands the position to GetNext or GetPrev, which
// return the element and step on. The Node helpers send a null position or an empty list to
// ClassLibIndexFault; a non-null position is taken as it is, so it must name a live node of this
// list.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
        // Both links start null, so an insertion at an end sets just the inward link and the
        // outward one already marks the end.
        explicit CNode(ARG_TYPE d) : pNext(nullptr), pPrev(nullptr), data(d) {}
    };

public:
    CList() : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0) {}
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The reference is to the element inside the node, so assigning to it changes the list; it
    // holds until that element is removed.
    TYPE& GetHead() { return Node(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Node(m_pNodeHead)->data; }
    TYPE& GetTail() { return Node(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Node(m_pNodeTail)->data; }

    POSITION AddHead(ARG_TYPE newElement)
    {
        CNode* n = new CNode(newElement);
        n->pNext = m_pNodeHead;
        if (m_pNodeHead)
            m_pNodeHead->pPrev = n;
        else
            m_pNodeTail = n;
        m_pNodeHead = n;
        ++m_nCount;
        return Pos(n);
    }

    POSITION AddTail(ARG_TYPE newElement)
    {
        CNode* n = new CNode(newElement);
        n->pPrev = m_pNodeTail;
        if (m_pNodeTail)
            m_pNodeTail->pNext = n;
        else
            m_pNodeHead = n;
        m_pNodeTail = n;
        ++m_nCount;
        return Pos(n);
    }

    void AddHead(const CList* pNewList)
    {
        if (!pNewList)
            return;
        // Walking backwards and pushing each element to the front keeps the order: [1, 2] put
        // before [3, 4] pushes 2, then 1, giving [1, 2, 3, 4]. The copy lets a list be added to
        // itself, where the walk would otherwise run into the nodes it had just put in front.
        CList copy;
        copy.AddTail(pNewList);
        for (POSITION p = copy.GetTailPosition(); p;)
            AddHead(copy.GetPrev(p));
    }

    void AddTail(const CList* pNewList)
    {
        if (!pNewList)
            return;
        int n = pNewList->GetCount();   // adding a list to itself doubles it once
        POSITION p = pNewList->GetHeadPosition();
        for (int i = 0; i < n && p; ++i)
            AddTail(pNewList->GetNext(p));
    }

    TYPE RemoveHead()
    {
        CNode* n = Node(m_pNodeHead);
        // The value has to leave the node first, because Unlink deletes it.
        TYPE value(std::move(n->data));
        Unlink(n);
        return value;
    }

    TYPE RemoveTail()
    {
        CNode* n = Node(m_pNodeTail);
        TYPE value(std::move(n->data));
        Unlink(n);
        return value;
    }

    void RemoveAll()
    {
        CNode* n = m_pNodeHead;
        while (n) {
            // The link is read before the delete, as the node is gone afterwards.
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }

    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        // The position moves on before the caller sees the element, so a loop that kept the old
        // position can pass it to RemoveAt and carry on. After the tail it becomes NULL.
        rPosition = Pos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }

    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    // The position is dead after this call; step past it with GetNext or GetPrev first.
    void RemoveAt(POSITION position) { Unlink(Node(position)); }

    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // NULL means the front here and the end in InsertAfter, so both also work on an empty
        // list.
        if (!position)
            return AddHead(newElement);
        CNode* at = Node(position);
        CNode* n = new CNode(newElement);
        // The new node copies the old back link before that link is overwritten. Putting b before
        // c in [a, c] links b to a and c, then a and c to b; with no predecessor, b becomes the
        // head.
        n->pPrev = at->pPrev;
        n->pNext = at;
        if (at->pPrev)
            at->pPrev->pNext = n;
        else
            m_pNodeHead = n;
        at->pPrev = n;
        ++m_nCount;
        return Pos(n);
    }

    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        CNode* at = Node(position);
        CNode* n = new CNode(newElement);
        n->pNext = at->pNext;
        n->pPrev = at;
        if (at->pNext)
            at->pNext->pPrev = n;
        else
            m_pNodeTail = n;
        at->pNext = n;
        ++m_nCount;
        return Pos(n);
    }

    // The first element equal to value after startAfter (from the head when NULL).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The start element itself is skipped, so passing the last result back in finds the next
        // duplicate.
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext) {
            if (n->data == searchValue)
                return Pos(n);
        }
        return nullptr;
    }

    // The position of the element at a zero-based index, NULL outside the list.
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* n = m_pNodeHead;
        // Follows nIndex links from the head: index 0 takes no step, index 2 takes two. The cost
        // grows with the index, so a full walk is better done with GetNext.
        while (nIndex--)
            n = n->pNext;
        return Pos(n);
    }

private:
    static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    static CNode* Node(CNode* n)
    {
        if (!n)
            ClassLibIndexFault();   // head or tail of an empty list
        return n;
    }
    static CNode* Node(POSITION p)
    {
        if (!p)
            ClassLibIndexFault();
        return reinterpret_cast<CNode*>(p);
    }
    void Unlink(CNode* n)
    {
        // A missing neighbour means the node is an end, and the head or tail moves instead.
        // Removing the sole element therefore leaves both null.
        if (n->pPrev)
            n->pPrev->pNext = n->pNext;
        else
            m_pNodeHead = n->pNext;
        if (n->pNext)
            n->pNext->pPrev = n->pPrev;
        else
            m_pNodeTail = n->pPrev;
        delete n;
        --m_nCount;
    }

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
};

// Only declares the constructor and destructor, so each named list also needs their definitions
// and the runtime class implementation in one source file.
#define CLASSLIB_NAMED_LIST(name, TYPE, ARG_TYPE)    \
    class CLASSLIB_API name : public CList<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(name)                         \
    public:                                           \
        name();                                       \
        ~name() override;                             \
    };

// The pointer lists take elements by value and Find compares addresses. CStringList takes a
// reference, keeps a CString of its own in the node and compares with that class's equality
// operator.
CLASSLIB_NAMED_LIST(CPtrList, void*, void*)
CLASSLIB_NAMED_LIST(CObList, CObject*, CObject*)
CLASSLIB_NAMED_LIST(CStringList, CString, const CString&)
