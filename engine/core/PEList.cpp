#include "PEList.h"

uint32_t PEListItem::IsEqual(const PEListItem&) const { return 0; }

PEListItem::~PEListItem() {}

PEList::PEList() : m_head(nullptr) {}

PEList::~PEList() { RemoveAll(); }

PEList::Node* PEList::FindNode(const PEListItem& key) const
{
    for (Node* node = m_head; node; node = node->next == node ? nullptr : node->next)
        if (node->item->IsEqual(key))
            return node;
    return nullptr;
}

PEList::Node* PEList::TailNode() const
{
    Node* node = m_head;
    while (node && node->next != node)
        node = node->next;
    return node;
}

PEResult PEList::AddHead(PEListItem* item)
{
    if (!item || FindNode(*item))
        return PEResult(1);
    Node* node = new Node{item, nullptr, nullptr};
    node->previous = node;
    node->next = m_head ? m_head : node;
    if (m_head)
        m_head->previous = node;
    m_head = node;
    return PEResult(0);
}

PEResult PEList::AddTail(PEListItem* item)
{
    if (!item || FindNode(*item))
        return PEResult(1);
    Node* node = new Node{item, nullptr, nullptr};
    node->next = node;
    Node* tail = TailNode();
    if (tail) {
        tail->next = node;
        node->previous = tail;
    } else {
        node->previous = node;
        m_head = node;
    }
    return PEResult(0);
}

PEListItem* PEList::Unlink(Node* node)
{
    bool first = node == m_head;
    bool last = node->next == node;
    if (first && last) {
        m_head = nullptr;
    } else if (first) {
        m_head = node->next;
        m_head->previous = m_head;
    } else if (last) {
        node->previous->next = node->previous;
    } else {
        node->previous->next = node->next;
        node->next->previous = node->previous;
    }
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
    if (!node || node->next == node)
        return nullptr;
    return node->next->item;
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
