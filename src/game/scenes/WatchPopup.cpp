// WatchPopup: building the lobby's list of running matches.
#include "game/scenes/WatchPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Popup.h"
#include "game/match/WatchList.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

#include <fmt/format.h>

namespace Korvadel {

// Builds the whole popup once, up front, and leaves it hidden. The WatchList on its root holds the
// rows, labels and callbacks, and the row, refresh and lobby buttons all call into that one list
// through captured pointers.
void BuildWatchPopup(engine::GameObject* canvas, engine::GameObject* lobbyUi, GameAssets& assets,
                     Scripts::Networking::NetworkHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    engine::GameObject* root = Ui::PopupRoot(canvas, "WatchPopup");
    auto* list = root->AddComponent<WatchList>();
    list->networkHandler = handler;
    list->popup = root;
    // `assets` is captured by reference, so it must outlive the list; startWatching is looked up
    // at each press, so it may be set after this build.
    list->watch = [&assets](const std::string& roomId) {
        if (assets.startWatching) {
            assets.startWatching(roomId);
        }
    };
    engine::GameObject* panel = Ui::CardPanel(root, "Panel", {270, 480}, {480, 560}, "WATCH A MATCH");
    list->statusLabel = Ui::InkText(panel, "Status", "", {240, 105}, {420, 70}, 20, true);
    list->statusLabel->wrap = true;
    list->statusLabel->shrinkToFit = true;
    // Row centres step by 76 with buttons 64 high, leaving 12 between them: 185, 261, 337.
    for (std::size_t i = 0; i < WatchList::MaxRows; ++i) {
        engine::Button* row = Ui::MakeButton(
            panel, fmt::format("WatchMatch{0}", i), "", {240, 185 + 76.0f * static_cast<float>(i)}, {420, 64},
            [list, i] { list->WatchRow(i); }, 18, "blue");
        list->rows[i] = row;
        list->rowLabels[i] = row->gameObject()->GetComponentInChildren<engine::Label>(true);
        if (list->rowLabels[i] != nullptr) {
            list->rowLabels[i]->shrinkToFit = true;
        }
        row->gameObject()->SetActive(false);
    }
    Ui::MakeButton(
        panel, "RefreshMatchesButton", "Refresh", {130, 500}, {190, 60}, [list] { list->Refresh(); }, 24,
        "blue");
    // Made without a response, because its listener needs the Popup that PopupKeys returns, and
    // PopupKeys needs this button first.
    engine::Button* close = Ui::MakeButton(panel, "CloseWatchButton", "Close", {350, 500}, {190, 60}, {}, 24);
    engine::Popup* fade = Ui::PopupKeys(*root, nullptr, close);
    close->onClick.AddListener([fade] { fade->Close(); });
    root->SetActive(false);

    // Sits outside the popup's root, so it stays pressable while that root is inactive.
    Ui::MakeButton(
        lobbyUi, "WatchMatchButton", "Watch a match", {270, 912}, {240, 48}, [list] { list->Open(); }, 20,
        "blue");
}

} // namespace Korvadel
