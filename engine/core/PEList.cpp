/*
 * Implements the keyed list on node links that end by pointing to themselves, plus an item keyed
 * by an identifier. A lookup walks from the head and asks each stored item's IsEqual, so finding,
 * adding and removing by key take linear time. Adding searches first and refuses a duplicate,
 * which keeps keys unique; removal goes through Unlink, which frees the node and hands the item
 * back.
 */
#include "PEList.h"

#include "PELinkedNodes.h"

// The base item matches nothing, not even itself, so the duplicate check cannot refuse a class
// that keeps this version.
uint32_t PEListItem::IsEqual(const PEListItem&) const { return 0; }

PEListItem::~PEListItem() {}

PEList::PEList() : m_head(nullptr) {}

PEList::~PEList() { RemoveAll(); }

PEList::Node* PEList::FindNode(const PEListItem& key) const
{
    for (Node* node = m_head; node; node = PENextNode(node))
        if (node->item->IsEqual(key))
            return node;
    return nullptr;
}

PEList::Node* PEList::TailNode() const
{
    return PELastNode(m_head);
}

PEResult PEList::AddHead(PEListItem* item)
{
    if (!item || FindNode(*item))
        return PEResult(1);
    PELinkFirst(m_head, new Node{item, nullptr, nullptr});
    return PEResult(0);
}

PEResult PEList::AddTail(PEListItem* item)
{
    if (!item || FindNode(*item))
        return PEResult(1);
    PELinkLast(m_head, new Node{item, nullptr, nullptr});
    return PEResult(0);
}

PEListItem* PEList::Unlink(Node* node)
{
    // The node must belong to this list, and its item is read out before the node is freed.
    PEUnlinkNode(m_head, node);
    PEListItem* item = node->item;
    delete node;
    return item;
}

PEListItem* PEList::Find(const PEListItem& key) const
{
    Node* node = FindNode(key);
    return node ? node->item : nullptr;
}

PEListItem* PEList::Remove(const PEListItem& key)
{
    Node* node = FindNode(key);
    return node ? Unlink(node) : nullptr;
}

PEListItem* PEList::GetHead() const
{
    return m_head ? m_head->item : nullptr;
}

PEListItem* PEList::GetTail() const
{
    Node* tail = TailNode();
    return tail ? tail->item : nullptr;
}

PEListItem* PEList::GetNext(const PEListItem& key) const
{
    Node* node = FindNode(key);
    Node* next = node ? PENextNode(node) : nullptr;
    return next ? next->item : nullptr;
}

PEListItem* PEList::RemoveHead()
{
    return m_head ? Unlink(m_head) : nullptr;
}

PEListItem* PEList::RemoveTail()
{
    Node* tail = TailNode();
    return tail ? Unlink(tail) : nullptr;
}

PEResult PEList::RemoveAll()
{
    // Unlink moves m_head on before the item's destructor runs, so the list is already consistent
    // at that moment.
    while (m_head)
        delete Unlink(m_head);
    return PEResult(0);
}

uint32_t PEIDItem::IsEqual(const PEListItem& other) const
{
    const PEIDItem* item = dynamic_cast<const PEIDItem*>(&other);
    return item && item->m_id == m_id ? 1 : 0;
}

PEResult PEIDItem::AddTo(PEList& list, const PEID& id)
{
    PEIDItem* item = new PEIDItem(id);
    // A refused item still belongs to this function, so it is deleted here and the caller has
    // nothing to clean up.
    PEResult result = list.AddHead(item);
    if (!result.IsOK())
        delete item;
    return result;
}

PEResult PEIDItem::RemoveFrom(PEList& list, const PEID& id)
{
    PEListItem* item = list.Remove(PEIDItem(id));
    if (!item)
        return PEResult(1);
    delete item;
    return PEResult(0);
}
