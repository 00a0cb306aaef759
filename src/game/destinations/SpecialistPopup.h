// SpecialistPopup: the specialist visit: the category just buffed, its new price multiplier and the
// player's items of that category at their raised prices; the confirmation ends the action.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <string>
#include <string_view>
#include <vector>

class PlayerState;

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

struct ArtworkReference;
struct SoundReference;

// Created active by the action popup dispatch once per visit. It listens to the match state from its
// creation to its destruction; it hides at most once (confirmation or the end of the action phase,
// whichever comes first) and is destroyed `destroyDelay` seconds after that.
class SpecialistPopup : public engine::Component {
public:
    static inline const int Exit = engine::Animator::StringToHash("Exit");
    static inline const int ItemsCategory = engine::Animator::StringToHash("ItemsCategory");
    static inline const int NoItemsCategory = engine::Animator::StringToHash("NoItemsCategory");
    static inline const int Show = engine::Animator::StringToHash("Show");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    const ArtworkReference* artworkReference = nullptr;
    engine::Animator* animator = nullptr;
    engine::Image* noItemBadge = nullptr;
    engine::Image* noItemBackground = nullptr; // tinted with the category colour
    engine::Label* noItemBonusText = nullptr;  // "X {0}"
    engine::Image* specialistCategoryBadge = nullptr;
    engine::Template itemCellTemplate;          // one per listed item, holding an ItemCellButton
    engine::GameObject* itemGroup = nullptr;    // parent of the listed cells
    engine::Label* haveItemBonusText = nullptr; // "{0}"
    SoundReference* soundReference = nullptr;
    float destroyDelay = 0.5f;
    // Additions of this game's screen, both optional: the category's name under its badge, and where
    // the listed cells go in `itemGroup` (rows of `cellsPerRow`, `cellPitch` apart, centred; 0: the
    // cells stay where the template puts them).
    engine::Label* categoryNameText = nullptr;
    float cellPitch = 0.0f;
    int cellsPerRow = 5;

    // The keys of `playerState.items` whose configured category is exactly `category`, in map order,
    // each repeated by its count.
    std::vector<std::string> GetItemsOfCategory(const PlayerState& playerState,
                                                std::string_view category) const;
    void OnConfirmButton();
    void Hide();
    void OnChangeMatchState(net::schema::ChangeList changes);

    // What the presentation listed (empty before it and for a player holding none of the category).
    const std::vector<std::string>& listedItems() const { return _listed; }
    bool hiding() const { return _hiding; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Present();
    void PlaceCell(engine::GameObject& cell, std::size_t index, std::size_t count) const;

    bool _hiding = false;
    std::vector<std::string> _listed;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
