// TurnIndicator: writes the number of the current turn into the label on its own object.
#pragma once

#include "engine/Component.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Label;
}

namespace Korvadel {

// Every change of the match state, whatever its fields, rewrites the digits ("1", "2", ...); so does
// becoming active. Without a joined room it neither subscribes nor writes.
class TurnIndicator : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Label* text = nullptr; // the label of this object; taken in Start when not set

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();
    bool Joined() const;

    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
