// Object: what GameObject and Component share: a liveness token that Ref<T> watches.
#pragma once

#include <memory>

namespace engine {

// Base of everything the engine creates and destroys. Not copyable or movable: the engine and
// Ref<T> hold its address.
class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once Destroy has been asked for (the object still exists until the end of the frame, or
    // until its delay has passed).
    bool destroyRequested() const { return _destroyRequested; }

protected:
    // The shared flag that turns false when this object is freed. Created on first use, so objects
    // nobody refers to pay nothing.
    std::shared_ptr<const bool> LifeToken() const;

private:
    template <class T>
    friend class Ref;
    friend class Engine;
    friend class GameObject;

    mutable std::shared_ptr<bool> _life;
    bool _destroyRequested = false;
};

} // namespace engine
