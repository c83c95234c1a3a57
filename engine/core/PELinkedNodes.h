// Node links shared by the engine's lists (the value set, the keyed list, the registry).
//
// Nodes are linked both ways and the list holds its first node; the first node's previous
// link and the last node's next link point to the node itself, so a non-empty list has no
// null link. A Node is any struct with `Node* next` and `Node* previous`.
#pragma once

// The node after node, or null when node is the last.
template <class Node>
Node* PENextNode(const Node* node)
{
    return node->next == node ? nullptr : node->next;
}

// The last node of the list, or null when the list is empty.
template <class Node>
Node* PELastNode(Node* head)
{
    Node* node = head;
    while (node && node->next != node)
        node = node->next;
    return node;
}

// Puts node first.
template <class Node>
void PELinkFirst(Node*& head, Node* node)
{
    node->previous = node;
    node->next = head ? head : node;
    if (head)
        head->previous = node;
    head = node;
}

// Puts node last.
template <class Node>
void PELinkLast(Node*& head, Node* node)
{
    node->next = node;
    Node* last = PELastNode(head);
    if (last) {
        last->next = node;
        node->previous = last;
    } else {
        node->previous = node;
        head = node;
    }
}

// Takes node out of the list; the node itself is left to the caller.
template <class Node>
void PEUnlinkNode(Node*& head, Node* node)
{
    const bool first = node == head;
    const bool last = node->next == node;
    if (first && last) {
        head = nullptr;
    } else if (first) {
        head = node->next;
        head->previous = head;
    } else if (last) {
        node->previous->next = node->previous;
    } else {
        node->previous->next = node->next;
        node->next->previous = node->previous;
    }
}
