// PEList: the engine's keyed list of polymorphic items, found by the stored item's IsEqual.
// The list owns its items; an item that is removed goes to the caller.
#pragma once

#include <cstdint>

#include "PEID.h"
#include "PEResult.h"

class PEListItem {
public:
    PEListItem() {}
    // Nonzero when this item has the key of other (an item of the same class).
    virtual uint32_t IsEqual(const PEListItem& other) const;
    virtual ~PEListItem();
};

class PEList {
public:
    PEList();
    ~PEList();
    PEList(const PEList&) = delete;
    PEList& operator=(const PEList&) = delete;

    // 1 when an equal item is present (or the item is null): the caller keeps the item.
    PEResult AddHead(PEListItem* item);
    PEResult AddTail(PEListItem* item);
    PEListItem* Find(const PEListItem& key) const;
    bool Exists(const PEListItem& key) const { return Find(key) != nullptr; }
    PEListItem* Remove(const PEListItem& key);   // unlinked, now the caller's
    PEListItem* GetHead() const;
    PEListItem* GetTail() const;
    // The item after the first item equal to key; null for the last item or a missing key.
    PEListItem* GetNext(const PEListItem& key) const;
    PEListItem* RemoveHead();
    PEListItem* RemoveTail();
    PEResult RemoveAll();                         // deletes every item
    bool IsEmpty() const { return m_head == nullptr; }

private:
    // The first node's previous link and the last node's next link point to the node itself.
    struct Node {
        PEListItem* item;
        Node* next;
        Node* previous;
    };
    Node* FindNode(const PEListItem& key) const;
    Node* TailNode() const;
    PEListItem* Unlink(Node* node);
    Node* m_head;
};

class PEIDItem : public PEListItem {
public:
    explicit PEIDItem(const PEID& id) : m_id(id) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }

    static PEResult AddTo(PEList& list, const PEID& id);
    // 0 when an item with that identifier was removed and deleted, 1 when there was none.
    static PEResult RemoveFrom(PEList& list, const PEID& id);

private:
    PEID m_id;
};
