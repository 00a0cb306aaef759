// Object: the liveness token behind Ref<T>.
#include "engine/Object.h"

namespace engine {

Object::~Object() {
    if (_life) {
        *_life = false;
    }
}

std::shared_ptr<const bool> Object::LifeToken() const {
    if (!_life) {
        _life = std::make_shared<bool>(true);
    }
    return _life;
}

} // namespace engine
