#include "PERegistry.h"

#include <unordered_map>
#include <vector>

#include "PELinkedNodes.h"

struct PERegistry::Node {
    PEHandle handle;
    Node* next;
    Node* previous;
};

namespace {

// An identifier's key: equal identifiers (same code, same value) have equal keys.
struct IdHash {
    size_t operator()(const PEID& id) const { return id.GetValue().Hash() * 31u + id.GetCode(); }
};
typedef std::unordered_map<PEID, PERegistry::Node*, IdHash> Index;

// Plain pointers, zero-initialised before any constructor runs and never destroyed: the
// registry may be used from any static constructor or destructor. The list keeps the order
// (newest first); the index finds a node without walking it, as every use of an identifier
// looks its object up here.
PERegistry::Node* g_head = nullptr;
Index* g_index = nullptr;
bool g_guardInstalled = false;

Index& TheIndex()
{
    if (!g_index)
        g_index = new Index;
    return *g_index;
}

bool HeldByRegisteredBody(const PEID& candidate)
{
    return PERegistry::Exists(candidate);
}

PERegistry::Node* FindNode(const PEID& id)
{
    if (!id.IsValid() || !g_head)
        return nullptr;
    const Index& index = TheIndex();
    const auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

void PERegistry::Unlink(Node* node)
{
    PEUnlinkNode(g_head, node);
    TheIndex().erase(node->handle.GetID());
}

PEResult PERegistry::Add(const PEHandle& handle)
{
    if (!handle.GetID().IsValid() || FindNode(handle.GetID()))
        return PEResult(1);
    if (!g_guardInstalled) {
        // From now on a new identifier never takes the number of a registered body.
        PEID::SetAllocationGuard(&HeldByRegisteredBody);
        g_guardInstalled = true;
    }
    Node* node = new Node{handle, nullptr, nullptr};
    PELinkFirst(g_head, node);
    TheIndex()[handle.GetID()] = node;
    return PEResult(0);
}

PEResult PERegistry::Remove(const PEID& id)
{
    Node* node = FindNode(id);
    if (!node)
        return PEResult(1);
    Unlink(node);
    // Letting go of the handle may delete its body, whose destructor may use the
    // registry again: the node is already out of the list.
    delete node;
    return PEResult(0);
}

PEHandle PERegistry::Find(const PEID& id)
{
    Node* node = FindNode(id);
    return node ? node->handle : PEHandle();
}

bool PERegistry::Exists(const PEID& id)
{
    return FindNode(id) != nullptr;
}

int PERegistry::Count()
{
    int count = 0;
    for (Node* node = g_head; node; node = PENextNode(node))
        ++count;
    return count;
}

bool PERegistry::IsEmpty()
{
    return g_head == nullptr;
}

PEHandle PERegistry::RemoveHead()
{
    if (!g_head)
        return PEHandle();
    Node* node = g_head;
    Unlink(node);
    PEHandle handle = node->handle;
    delete node;
    return handle;
}

PEResult PERegistry::DestroyAll()
{
    // A body's Destroy may destroy other registered bodies (an application closing its
    // paths), so walk a copy of the identifiers and look each one up again.
    std::vector<PEID> ids;
    for (Node* node = g_head; node; node = PENextNode(node))
        ids.push_back(node->handle.GetID());
    for (const PEID& id : ids) {
        PEHandle handle(id, 0);
        handle.Destroy();
    }
    return PEResult(0);
}

PEResult PERegistry::Clear()
{
    while (!IsEmpty())
        RemoveHead();
    return PEResult(0);
}
