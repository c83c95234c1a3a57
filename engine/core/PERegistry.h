// PERegistry: the process-wide registry, one handle to every registered body, found by
// identifier (PEID equality: code and value).
#pragma once

#include "PEHandle.h"
#include "PEID.h"
#include "PEResult.h"

class PERegistry {
public:
    // 0 when the handle's identifier is valid and not yet registered (it goes first).
    static PEResult Add(const PEHandle& handle);
    // 0 when an entry was removed (its handle let go).
    static PEResult Remove(const PEID& id);
    static PEHandle Find(const PEID& id);   // empty when absent
    static bool Exists(const PEID& id);
    static int Count();
    static bool IsEmpty();
    static PEHandle RemoveHead();            // empty when the registry is empty
    // Destroys every registered body; bodies whose Destroy destroys others are fine, and
    // bodies registered meanwhile are left alone.
    static PEResult DestroyAll();
    // Lets go of every entry without Destroy: a body held only by the registry is deleted.
    static PEResult Clear();

    struct Node;   // the registry's own

private:
    static void Unlink(Node* node);
};
