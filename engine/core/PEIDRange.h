// PEIDRange: the value range of one identifier kind, from which new values are handed out
// in turn; PEIDList: the set of values reserved from outside.
#pragma once

#include "PENumber.h"
#include "PEResult.h"

class PEIDList {
public:
    PEIDList();
    ~PEIDList();
    PEIDList(const PEIDList&) = delete;
    PEIDList& operator=(const PEIDList&) = delete;

    void AddHead(const PENumber& value);    // no duplicate test
    int Remove(const PENumber& value);      // removes every equal value; how many
    int CountOf(const PENumber& value) const;
    bool Contains(const PENumber& value) const { return CountOf(value) > 0; }
    int Count() const;
    bool IsEmpty() const { return m_head == nullptr; }
    PENumber RemoveHead();                  // Invalid when empty
    PEResult RemoveAll();

private:
    // The first node's previous link and the last node's next link point to the node itself.
    struct Node {
        PENumber value;
        Node* next;
        Node* previous;
    };
    void Unlink(Node* node);
    Node* m_head;
};

class PEIDRange {
public:
    // Tells whether a value is still held by a live object (context as given).
    typedef bool (*InUseCheck)(const PENumber& value, void* context);

    PEIDRange(const PENumber& low, const PENumber& high);
    PEIDRange(const PEIDRange&) = delete;
    PEIDRange& operator=(const PEIDRange&) = delete;

    // The next value in turn that is neither reserved from outside nor, when a check is
    // given, still in use; Invalid when none is free. Wraps from high to low.
    PENumber Allocate(InUseCheck inUse = nullptr, void* context = nullptr);
    // The value, or Invalid when it is already reserved. Values outside low..high are
    // accepted (window handles).
    PENumber Reserve(const PENumber& value);
    PEResult Release(const PENumber& value);   // 0 when it was reserved, else 1
    PEResult ReleaseAll();

    bool IsReserved(const PENumber& value) const { return m_used.Contains(value); }
    const PENumber& Low() const { return m_low; }
    const PENumber& High() const { return m_high; }
    const PENumber& Next() const { return m_next; }

private:
    PEIDList m_used;
    PENumber m_low;
    PENumber m_high;
    PENumber m_next;
};
