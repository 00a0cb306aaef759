// WaitPlayersScreen: the overlay over the map while the local player has nothing to do but wait for
// the others: shown once it has chosen a destination and once its action has ended, hidden when the
// action phase starts and at the next decision phase.
#pragma once

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {
class Canvas;
class GameObject;
} // namespace engine

namespace Korvadel {

class GameController;

// Sits on an object with a Canvas; `waitForPlayersScreen` is the overlay under it. Show redraws the
// overlay from its next frame on (the canvas is off for the frame the overlay's contents are filled).
class WaitPlayersScreen : public engine::Component {
public:
    engine::GameObject* waitForPlayersScreen = nullptr;
    engine::Canvas* canvas = nullptr; // the canvas of this component's object, taken at start

    void Show();
    void Hide();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Coroutine ShowSequence();

    engine::Ref<GameController> _controller;
    engine::ListenerHandle _chose = 0;
    engine::ListenerHandle _goTo = 0;
    engine::ListenerHandle _finish = 0;
    engine::ListenerHandle _decision = 0;
};

} // namespace Korvadel
