#pragma once

#include <cstddef>

namespace kelo::test {

// Watches the largest single allocation made through operator new while it lives.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    std::size_t largest() const;
};

} // namespace kelo::test
