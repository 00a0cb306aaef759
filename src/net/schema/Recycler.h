// Recycled memory for a state tree's small objects: map entries and their lists, records made by
// maps, listener lists.
//
// A room's tree keeps adding and dropping the same few kinds of objects (a lock state each turn,
// an item entry, the listeners a game attaches to them). Their memory comes from per-thread free
// lists of a few block sizes, filled from large slabs, and goes back to them when the object dies,
// so that a tree in play allocates nothing once its thread has seen one like it, and a decoder
// reserves room up front for the objects its first patches add. Blocks may be freed on another
// thread than the one that handed them out (they join that thread's lists). Slabs are kept for the
// life of the process; what a thread's lists hold stays for that thread's next trees.
//
// Under AddressSanitizer every block is a plain new/delete, so that the sanitizer still sees each
// object's lifetime.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace net::schema::detail {

#if defined(__SANITIZE_ADDRESS__)
#define KORVADEL_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVADEL_PLAIN_BLOCKS 1
#endif
#endif

// Out of line: what the inline paths below do not handle (an empty list, large blocks, the
// sanitizer's plain blocks).
void* RecycledAllocateSlow(std::size_t size);
void RecycledFreeSlow(void* block, std::size_t size) noexcept;
// Makes sure this thread can hand out `bytes` more without asking the system for memory.
void RecycledReserve(std::size_t bytes);

// Small blocks: every multiple of RecycledStep up to RecycledSmallLimit, one free list each.
inline constexpr std::size_t RecycledStep = 16;
inline constexpr std::size_t RecycledSmallLimit = 1024;
inline constexpr std::size_t RecycledSmallClasses = RecycledSmallLimit / RecycledStep;
inline constexpr std::size_t RecycledLargeClasses = 5; // 2k, 4k, 8k, 16k, 32k

struct FreeBlock {
    FreeBlock* next;
};
// Trivially destructible: a thread's lists need no clean-up when it ends (its slabs stay listed).
struct RecyclerPool {
    FreeBlock* free[RecycledSmallClasses + RecycledLargeClasses];
    char* bump;
    std::size_t bumpLeft;
    std::size_t freeBytes; // in the free lists
};
// In the header, constant-initialised: callers reach it without a TLS wrapper call.
inline thread_local RecyclerPool recyclerPool{};

// A block of at least `size` bytes, aligned for any object; never null (throws std::bad_alloc).
// Inline for a small size with a free block: the callers pass sizes known at compile time, so
// the size class folds away and taking a block is a pop.
inline void* RecycledAllocate(std::size_t size) {
#if !defined(KORVADEL_PLAIN_BLOCKS)
    if (size != 0 && size <= RecycledSmallLimit) {
        const std::size_t cls = (size - 1) / RecycledStep;
        if (FreeBlock* freed = recyclerPool.free[cls]) {
            recyclerPool.free[cls] = freed->next;
            recyclerPool.freeBytes -= (cls + 1) * RecycledStep;
            return freed;
        }
    }
#endif
    return RecycledAllocateSlow(size);
}
// Gives back a block from RecycledAllocate(size), with the same size.
inline void RecycledFree(void* block, std::size_t size) noexcept {
#if !defined(KORVADEL_PLAIN_BLOCKS)
    if (block != nullptr && size != 0 && size <= RecycledSmallLimit) {
        const std::size_t cls = (size - 1) / RecycledStep;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = recyclerPool.free[cls];
        recyclerPool.free[cls] = freed;
        recyclerPool.freeBytes += (cls + 1) * RecycledStep;
        return;
    }
#endif
    RecycledFreeSlow(block, size);
}

// Sets `size` bytes at `block` to zero through the library's memset. Out of line on purpose: a
// clear of a size known where it is written (value-initialising a record or a map entry) is
// expanded inline as `rep stos`, whose start-up costs more than the rest of making the object.
void ClearBlock(void* block, std::size_t size) noexcept;

// Makes a T at `block` as `::new (block) T()` would for the records and map entries made here: the
// block is cleared, then T is default-initialised. Every member of those types has an initialiser
// (or a constructor of its own), so the two agree; the clear is there for a member added later
// without one, which then still starts at zero (the clear is out of line, where the compiler cannot
// take it for a store the constructor makes dead).
template <class T>
T* ConstructValue(void* block) {
    if constexpr (std::is_class_v<T>) {
        ClearBlock(block, sizeof(T));
        return ::new (block) T;
    } else {
        return ::new (block) T();
    }
}

// A standard allocator over the recycled blocks (for containers and std::allocate_shared).
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {} // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) { return static_cast<T*>(RecycledAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RecycledFree(p, n * sizeof(T)); }
    // Value-initialisation (what allocate_shared<U> asks for: the records maps make) through
    // ConstructValue; anything else as the default allocator constructs it.
    template <class U>
    void construct(U* p) {
        ConstructValue<U>(p);
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

// unique_ptr's deleter for an object made with MakeRecycled.
template <class T>
struct RecycledDelete {
    void operator()(T* object) const noexcept {
        object->~T();
        RecycledFree(object, sizeof(T));
    }
};

template <class T>
T* MakeRecycled() {
    void* block = RecycledAllocate(sizeof(T));
    try {
        return ConstructValue<T>(block);
    } catch (...) {
        RecycledFree(block, sizeof(T));
        throw;
    }
}

} // namespace net::schema::detail
