// Component: enabling, and the component's share of sequences and invokes.
#include "engine/Component.h"

#include "engine/CoroutineRecord.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace engine {

Component::~Component() = default;

void Component::Update(float) {
    // An override must not call this base version, since that would mark its own component as not
    // updating.
    _updates = false;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // On an inactive object only the flag changes; the engine is told nothing until the object
    // itself becomes active.
    if (_gameObject == nullptr || !_gameObject->activeInHierarchy()) {
        return;
    }
    Engine& engine = Engine::Require();
    if (enabled) {
        engine.EnableComponent(*this);
    } else {
        engine.DisableComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject != nullptr && _gameObject->activeInHierarchy();
}

CoroutineHandle Component::StartCoroutine(Coroutine sequence) {
    return Engine::Require().Start(*this, std::move(sequence));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    // The handle does not keep the record alive, so lock() gives null once the record is gone. The
    // owner check then keeps one component from stopping another's sequence.
    auto record = handle._record.lock();
    if (record && record->owner == this) {
        Engine::Require().StopRecord(*record);
    }
}

void Component::StopAllCoroutines() {
    if (_coroutineCount > 0) {
        Engine::Require().StopCoroutines(*this);
    }
}

InvokeHandle Component::Invoke(std::function<void()> fn, float seconds) {
    return Engine::Require().AddInvoke(*this, std::move(fn), seconds);
}

void Component::CancelInvoke() {
    if (_invokeCount > 0) {
        // Handle 0 stands for all invokes of this component.
        Engine::Require().CancelInvokes(*this, 0);
    }
}

void Component::CancelInvoke(InvokeHandle handle) {
    // Handle 0 is refused here because passing it on would cancel every invoke instead of one.
    if (_invokeCount > 0 && handle != 0) {
        Engine::Require().CancelInvokes(*this, handle);
    }
}

bool Component::IsInvoking() const {
    return _invokeCount > 0;
}

std::string Component::TypeName() const {
    // Because Component is polymorphic, typeid(*this) gives the derived class, not Component.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
    // The demangled text is allocated with malloc and must be freed here, after name has copied
    // it. On failure the pointer is null and free does nothing.
    std::free(demangled);
    // Logs read better with the bare class name: "GameController", not "Korvadel::GameController".
    if (name.find('<') == std::string::npos) {
        // Cuts through the last "::", so "engine::Button" becomes "Button". Template names are
        // left whole, because the last "::" may lie inside the arguments: "a::Box<b::Item>" would
        // shrink to "Item>".
        if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) {
            name.erase(0, colon + 2);
        }
    }
    return name;
}

} // namespace engine
