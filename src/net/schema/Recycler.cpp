// Per-thread free lists of a few block sizes over slabs kept for the life of the process.
#include "Recycler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace net::schema::detail {

void ClearBlock(void* block, std::size_t size) noexcept {
    std::memset(block, 0, size);
}

#if defined(KORVADEL_PLAIN_BLOCKS)

void* RecycledAllocateSlow(std::size_t size) {
    return ::operator new(size);
}
void RecycledFreeSlow(void* block, std::size_t) noexcept {
    ::operator delete(block);
}
void RecycledReserve(std::size_t) {}

#else

namespace {

constexpr std::size_t Step = RecycledStep;
constexpr std::size_t SmallLimit = RecycledSmallLimit; // larger ones: powers of two up to LargeLimit
constexpr std::size_t LargeLimit = 32768;              // past it: the system allocator
constexpr std::size_t SmallClasses = RecycledSmallClasses;
constexpr std::size_t LargeClasses = RecycledLargeClasses;
constexpr std::size_t SlabSize = std::size_t{64} * 1024;
static_assert(Step >= alignof(std::max_align_t) && SmallLimit << LargeClasses == LargeLimit);

// Every slab ever made, so that they stay reachable (and never count as leaks).
void KeepSlab(void* slab) {
    static std::mutex mutex;
    static auto* slabs = new std::vector<void*>(); // NOLINT(cppcoreguidelines-owning-memory): kept for good
    const std::lock_guard<std::mutex> lock(mutex);
    slabs->push_back(slab);
}

std::size_t ClassOf(std::size_t size) {
    if (size <= SmallLimit) {
        return size == 0 ? 0 : (size - 1) / Step;
    }
    std::size_t cls = SmallClasses;
    for (std::size_t block = SmallLimit * 2; block < size; block *= 2) {
        ++cls;
    }
    return cls;
}

std::size_t BlockSize(std::size_t cls) {
    return cls < SmallClasses ? (cls + 1) * Step : SmallLimit << (cls - SmallClasses + 1);
}

// Puts what is left of the bump region into the free lists of the sizes that fit it.
void ShelveBumpRegion() {
    while (recyclerPool.bumpLeft >= Step) {
        const std::size_t size = std::min(recyclerPool.bumpLeft / Step * Step, SmallLimit);
        auto* block = reinterpret_cast<FreeBlock*>(recyclerPool.bump);
        const std::size_t cls = ClassOf(size);
        block->next = recyclerPool.free[cls];
        recyclerPool.free[cls] = block;
        recyclerPool.freeBytes += size;
        recyclerPool.bump += size;
        recyclerPool.bumpLeft -= size;
    }
}

void NewSlab(std::size_t bytes) {
    ShelveBumpRegion();
    const std::size_t size = std::max(SlabSize, bytes);
    auto* slab = static_cast<char*>(::operator new(size));
    KeepSlab(slab);
    recyclerPool.bump = slab;
    recyclerPool.bumpLeft = size;
}

} // namespace

void* RecycledAllocateSlow(std::size_t size) {
    if (size > LargeLimit) {
        return ::operator new(size);
    }
    const std::size_t cls = ClassOf(size);
    const std::size_t block = BlockSize(cls);
    if (FreeBlock* freed = recyclerPool.free[cls]) {
        recyclerPool.free[cls] = freed->next;
        recyclerPool.freeBytes -= block;
        return freed;
    }
    if (recyclerPool.bumpLeft < block) {
        NewSlab(block);
    }
    void* at = recyclerPool.bump;
    recyclerPool.bump += block;
    recyclerPool.bumpLeft -= block;
    return at;
}

void RecycledFreeSlow(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    if (size > LargeLimit) {
        ::operator delete(block);
        return;
    }
    const std::size_t cls = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = recyclerPool.free[cls];
    recyclerPool.free[cls] = freed;
    recyclerPool.freeBytes += BlockSize(cls);
}

void RecycledReserve(std::size_t bytes) {
    if (recyclerPool.bumpLeft + recyclerPool.freeBytes < bytes) {
        NewSlab(bytes);
    }
}

#endif

} // namespace net::schema::detail
