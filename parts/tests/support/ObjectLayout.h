// Hosts make some of the library's objects themselves, laid out by the members they know
// of; this tells whether anything of the library's own follows the last of them.
#pragma once

#include <cstddef>

// The size object's type would have if the member ending at memberEnd were its last.
template <class T>
size_t SizeEndingAt(const T* object, const void* memberEnd)
{
    const size_t end = static_cast<size_t>(static_cast<const char*>(memberEnd) -
                                           reinterpret_cast<const char*>(object));
    return (end + alignof(T) - 1) / alignof(T) * alignof(T);
}
