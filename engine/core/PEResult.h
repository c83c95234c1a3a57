// PEResult: the engine's 16-bit result code. 0 is success; any other value is the failure
// code of the operation that returned it.
#pragma once

#include <cstdint>

class PEResult {
public:
    // A result nobody has set yet counts as a failure.
    PEResult() : m_value(2) {}
    PEResult(uint16_t value) : m_value(value) {}

    uint16_t Get() const { return m_value; }
    int IsOK() const { return m_value == 0 ? 1 : 0; }

private:
    uint16_t m_value;
};
