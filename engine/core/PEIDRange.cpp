/*
 * Hands out identifier values in turn from a cursor that runs from low to high and wraps. Values
 * named from outside go into a linked list, which Allocate skips along with those the caller's
 * check reports in use. An allocated value is not added to that list, so once the cursor has
 * wrapped only the check keeps it from being given out twice.
 */
#include "PEIDRange.h"

#include "PELinkedNodes.h"

PEIDList::PEIDList() : m_head(nullptr) {}

PEIDList::~PEIDList() { RemoveAll(); }

void PEIDList::AddHead(const PENumber& value)
{
    PELinkFirst(m_head, new Node{value, nullptr, nullptr});
}

void PEIDList::Unlink(Node* node)
{
    PEUnlinkNode(m_head, node);
    delete node;
}

int PEIDList::Remove(const PENumber& value)
{
    int removed = 0;
    Node* node = m_head;
    while (node) {
        // Unlink deletes the node, so its successor is read first.
        Node* next = PENextNode(node);
        if (node->value == value) {
            Unlink(node);
            ++removed;
        }
        node = next;
    }
    return removed;
}

int PEIDList::CountOf(const PENumber& value) const
{
    int count = 0;
    for (Node* node = m_head; node; node = PENextNode(node))
        if (node->value == value)
            ++count;
    return count;
}

int PEIDList::Count() const
{
    int count = 0;
    for (Node* node = m_head; node; node = PENextNode(node))
        ++count;
    return count;
}

PENumber PEIDList::RemoveHead()
{
    if (!m_head)
        return PENumber::Invalid();
    // Copied out because Unlink deletes the node that holds it.
    PENumber value(m_head->value);
    Unlink(m_head);
    return value;
}

PEResult PEIDList::RemoveAll()
{
    while (m_head)
        Unlink(m_head);
    return PEResult(0);
}

PEIDRange::PEIDRange(const PENumber& low, const PENumber& high) : m_low(low), m_high(high), m_next(low)
{
    // A reversed pair collapses to the single value low: 9 and 3 become 9 to 9.
    if (m_low > m_high)
        m_high = m_low;
}

PENumber PEIDRange::Allocate(InUseCheck inUse, void* context)
{
    uint32_t tries = (m_high - m_low).ToULong();
    for (uint32_t i = 0; i < tries; ++i) {
        bool free = !m_used.Contains(m_next) && !(inUse && inUse(m_next, context));
        PENumber candidate(m_next);
        // The cursor moves on even past a taken value. With a range of 1 to 3 and m_next at 3, the
        // candidate is 3 and m_next returns to 1.
        if (m_next < m_high)
            m_next = m_next + PENumber(1u);
        else
            m_next = m_low;
        if (free)
            return candidate;
    }
    return PENumber::Invalid();
}

PENumber PEIDRange::Reserve(const PENumber& value)
{
    // An Invalid value equals nothing, so it could never be found and released again.
    if (!value.IsValid() || m_used.Contains(value))
        return PENumber::Invalid();
    m_used.AddHead(value);
    return value;
}

PEResult PEIDRange::Release(const PENumber& value)
{
    return PEResult(m_used.Remove(value) > 0 ? 0 : 1);
}

PEResult PEIDRange::ReleaseAll()
{
    return m_used.RemoveAll();
}
