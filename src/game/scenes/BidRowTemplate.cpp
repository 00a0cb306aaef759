// BidRowTemplate: the bid row's objects and references.
#include "game/scenes/BidRowTemplate.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/auction/PlayerBidFeedback.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

namespace Korvadel {

namespace {

// Defines a template whose builder fills an empty root with one bidder's row, and hands the
// avatar, name and amount objects to a PlayerBidFeedback on that root, which keeps pointers into
// `assets`, so `assets` must outlive each row built.
constexpr engine::Color InkColour{45, 42, 62, 255}; // the art's outline plum, for words on white

} // namespace

engine::Template BidRowTemplate(GameAssets& assets) {
    return engine::Template("BidRow", [&assets](engine::GameObject& root) {
        root.transform.sizeDelta = {460, 64};
        root.AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/card"))->raycastTarget = false;
        auto* row = root.AddComponent<PlayerBidFeedback>();
        row->roomReference = &assets.roomReference;
        row->avatarList = &assets.avatarList;
        row->playerAvatar = Ui::Picture(&root, "Avatar", "Avatars/avatar_0", {38, 30}, {44, 44});
        // Positions are centres: the name spans x 70 to 310, between the avatar's right edge at 60
        // and the amount tag's left edge at 322.
        engine::Label* name = Ui::Text(&root, "Name", "", {190, 30}, {240, 36}, 24, true);
        name->alignment = platform::TextAlign::Left;
        name->shrinkToFit = true;
        name->color = InkColour;
        row->playerName = name;
        engine::Image* tag = Ui::Panel(&root, "Amount", {384, 30}, {124, 42}, Ui::AccentColour);
        tag->raycastTarget = false;
        engine::Label* amount = Ui::Text(tag->gameObject(), "Text", "", {62, 21}, {112, 36}, 26, true);
        amount->shrinkToFit = true;
        amount->color = InkColour;
        row->bidAmount = amount;
        row->bidAmountGroup = tag->gameObject();
        // Hiding the tag hides its Text child too, so an unset amount never shows as an empty gold
        // tag.
        row->bidAmountGroup->SetActive(false);
    });
}

} // namespace Korvadel
