// Per-thread free lists of a few block sizes over slabs kept for the life of the process.
#include "Recycler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORVADEL_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVADEL_PLAIN_BLOCKS 1
#endif
#endif

namespace net::schema::detail {

void ClearBlock(void* block, std::size_t size) noexcept {
    std::memset(block, 0, size);
}

#if defined(KORVADEL_PLAIN_BLOCKS)

void* RecycledAllocate(std::size_t size) {
    return ::operator new(size);
}
void RecycledFree(void* block, std::size_t) noexcept {
    ::operator delete(block);
}
void RecycledReserve(std::size_t) {}

#else

namespace {

constexpr std::size_t Step = 16;          // small blocks: every multiple of 16 up to SmallLimit
constexpr std::size_t SmallLimit = 1024;  // larger ones: powers of two up to LargeLimit
constexpr std::size_t LargeLimit = 32768; // past it: the system allocator
constexpr std::size_t SmallClasses = SmallLimit / Step;
constexpr std::size_t LargeClasses = 5; // 2k, 4k, 8k, 16k, 32k
constexpr std::size_t SlabSize = std::size_t{64} * 1024;
static_assert(Step >= alignof(std::max_align_t) && SmallLimit << LargeClasses == LargeLimit);

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible: a thread's lists need no clean-up when it ends (its slabs stay listed).
struct Pool {
    FreeBlock* free[SmallClasses + LargeClasses];
    char* bump;
    std::size_t bumpLeft;
    std::size_t freeBytes; // in the free lists
};
thread_local Pool pool{};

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
    while (pool.bumpLeft >= Step) {
        const std::size_t size = std::min(pool.bumpLeft / Step * Step, SmallLimit);
        auto* block = reinterpret_cast<FreeBlock*>(pool.bump);
        const std::size_t cls = ClassOf(size);
        block->next = pool.free[cls];
        pool.free[cls] = block;
        pool.freeBytes += size;
        pool.bump += size;
        pool.bumpLeft -= size;
    }
}

void NewSlab(std::size_t bytes) {
    ShelveBumpRegion();
    const std::size_t size = std::max(SlabSize, bytes);
    auto* slab = static_cast<char*>(::operator new(size));
    KeepSlab(slab);
    pool.bump = slab;
    pool.bumpLeft = size;
}

} // namespace

void* RecycledAllocate(std::size_t size) {
    if (size > LargeLimit) {
        return ::operator new(size);
    }
    const std::size_t cls = ClassOf(size);
    const std::size_t block = BlockSize(cls);
    if (FreeBlock* freed = pool.free[cls]) {
        pool.free[cls] = freed->next;
        pool.freeBytes -= block;
        return freed;
    }
    if (pool.bumpLeft < block) {
        NewSlab(block);
    }
    void* at = pool.bump;
    pool.bump += block;
    pool.bumpLeft -= block;
    return at;
}

void RecycledFree(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    if (size > LargeLimit) {
        ::operator delete(block);
        return;
    }
    const std::size_t cls = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[cls];
    pool.free[cls] = freed;
    pool.freeBytes += BlockSize(cls);
}

void RecycledReserve(std::size_t bytes) {
    if (pool.bumpLeft + pool.freeBytes < bytes) {
        NewSlab(bytes);
    }
}

#endif

} // namespace net::schema::detail
