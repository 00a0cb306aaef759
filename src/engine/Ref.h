// Ref<T>: a weak handle to a GameObject or Component that tells whether it still exists.
#pragma once

#include "engine/Object.h"

#include <memory>
#include <type_traits>

namespace engine {

// Holds a pointer across frames without owning it. `Get()` returns nullptr once the object has been
// destroyed (freed at the end of the frame of its Destroy, or with its scene), so code that keeps
// a popup or another component between frames checks `if (auto* p = ref.Get())` first.
// Copyable, cheap; the first Ref to an object allocates its liveness token.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _object(object) {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs a GameObject or a Component");
        if (object != nullptr) {
            _life = static_cast<const Object*>(object)->LifeToken();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (_life && *_life) ? _object : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        _object = nullptr;
        _life.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _object = nullptr;
    std::shared_ptr<const bool> _life;
};

} // namespace engine
