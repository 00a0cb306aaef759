// Item cells against a scripted room: the price with the local player's buffs (value x (n + 1), shown
// as a float), the green price of a buffed item and its return to the label's colour, the empty,
// selected, hidden and discard looks, an unknown item id, the inventory wipe, and the local player's
// redraw of its cells from the owned item list.
#include "game/inventory/ItemCellButton.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/ArtworkReference.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/GameArtwork.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ItemCellTemplate.h"
#include "platform/Backend.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// The entries are picked for the tests below. Vase is a whole price, robot and ring need cents,
// and watch times three needs rounding. Robot and watch share a category, so one toys buff reaches
// both. The archive of ring names a picture that does not exist. Keep the order of the items: the
// unknown-item test expects the log to list vase, robot, ring, watch.
constexpr const char* Config = R"({
  "items": {
    "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
    "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
    "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "no_such_picture"},
    "watch": {"id": "watch", "price": 210.99, "category": "toys", "name": "Pocket Watch", "archive": "item_clock"}
  },
  "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"}}
})";

// The price label's own colour, which a cell has to bring back once a green price gives way to an
// unbuffed one.
constexpr platform::Color SceneColour{30, 30, 30, 255};

// Cells keep pointers to the room reference and the artwork, so both are members of the fixture
// and not locals of a helper.
class ItemCellTest : public GameTestEngine {
protected:
    ItemCellTest() {
        roomRef.room = &room;
        roomRef.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
        // The player carries the room's own client id, which makes "me" the local player, whose
        // buffs count for the prices.
        room.AddPlayer({.id = "me", .name = "Ana", .clientId = room.ClientId()});
    }

    // Builds a cell by hand with every reference the tests look at. The object stays inactive
    // until the last step, so that the cell never comes alive with half of its references set.
    ItemCellButton* MakeCell(const std::string& name = "Cell") {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->SetActive(false); // references first, as a template sets them
        auto* cell = object->AddComponent<ItemCellButton>();
        cell->roomReference = &roomRef;
        cell->artworkReference = &artwork;
        cell->valueIndicator = object->AddChild("Price")->AddComponent<engine::Label>();
        // Set while the object is still inactive, so the label already has its own colour when the
        // cell wakes.
        cell->valueIndicator->color = SceneColour;
        cell->itemNameIndicator = object->AddChild("Name")->AddComponent<engine::Label>();
        cell->itemArtwork = object->AddChild("Artwork")->AddComponent<engine::Image>();
        cell->selectedItemBackground = object->AddChild("Background")->AddComponent<engine::Image>();
        cell->selectedItemOverlay = object->AddChild("Selected");
        cell->emptyCellImage = object->AddChild("Empty");
        cell->hiddenCellImage = object->AddChild("Hidden");
        cell->hiddenCellImage->SetActive(false);
        auto* badge = object->AddChild("Badge")->AddComponent<BuyerMapIndicatorCategoryBadge>();
        badge->artworkReference = &artwork;
        // The badge draws through an image on its own object. This is why the tests read
        // categoryIndicator twice in a row: first the cell's badge, then the badge's image.
        badge->categoryIndicator = badge->gameObject()->AddComponent<engine::Image>();
        cell->categoryIndicator = badge;
        // Nothing here assigns cell->animator, though the tests read it: the cell takes the
        // animator from its own object, so the component is added before the activation.
        object->AddComponent<engine::Animator>();
        object->SetActive(true);
        return cell;
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomRef;
    ArtworkReference artwork = DefaultArtwork();
};

TEST_F(ItemCellTest, PriceIsTheValueTimesBuffsPlusOne) {
    struct Case {
        const char* item;
        int buffs; // of the item's category; 0: no entry, or one of 0
        const char* price;
        bool green;
    };
    // The order counts, because one cell goes through all the cases. The robot without a buff
    // follows a green vase, so its price must also return to the plain colour. Whole amounts drop
    // the cents: 7.5 x (1 + 1) is written "$15", while 7.5 alone is "$7.50".
    const Case cases[] = {
        {"vase", 0, "$40", false},
        {"vase", 1, "$80", true},
        {"vase", 2, "$120", true},
        {"robot", 0, "$7.50", false},
        {"robot", 1, "$15", true},
        {"ring", 0, "$12.50", false},
        // Rounded to the cent: 210.99 x 3 in floating point is 632.97003.
        {"watch", 2, "$632.97", true},
    };
    ItemCellButton* cell = MakeCell();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " x" + std::to_string(c.buffs));
        const std::string category = roomRef.ServerGameConfig.items.at(c.item).category;
        const auto& buffs = room.State().players.Get("me")->buffs;
        // The server never removes a buff entry (c0 is a value in a map of int8): it sets 0.
        for (const std::string& key : buffs.Keys()) {
            // Without this, a buff would leak into later cases: the toys buff of the robot case
            // would still be there when the watch case begins.
            room.SetMapEntry("players.me.buffs", key, 0);
        }
        if (c.buffs > 0) {
            room.SetMapEntry("players.me.buffs", category, c.buffs);
        }
        // The buffs are in place before the cell is filled; the test does not ask a filled cell to
        // follow a later buff.
        cell->SetupItem(c.item);
        EXPECT_EQ(cell->valueIndicator->text, c.price);
        const platform::Color colour = cell->valueIndicator->color;
        const platform::Color expected = c.green ? ItemCellButton::BuffedPriceColour : SceneColour;
        EXPECT_EQ(colour.r, expected.r);
        EXPECT_EQ(colour.g, expected.g);
        EXPECT_EQ(cell->itemNameIndicator->text, roomRef.ServerGameConfig.items.at(c.item).name);
        EXPECT_EQ(cell->itemId, c.item);
        EXPECT_EQ(cell->selectedItemBackground->sprite.path, "Cells/cell_" + category);
        EXPECT_EQ(cell->categoryIndicator->categoryIndicator->sprite.path, "Categories/icon_" + category);
    }
    // A buff of another category changes nothing.
    room.SetMapEntry("players.me.buffs", "toys", 3);
    // The loop has left the antiques entry at 0, so this also covers an entry of 0 as opposed to
    // none: 40 x (0 + 1) = 40, whatever toys has.
    cell->SetupItem("vase");
    EXPECT_EQ(cell->valueIndicator->text, "$40");
}

TEST_F(ItemCellTest, PictureComesFromItemsAndAMissingOneKeepsThePrevious) {
    ItemCellButton* cell = MakeCell();
    // Filled with a good picture first, so that there is something to keep when the next one fails
    // to load.
    cell->SetupItem("vase");
    EXPECT_EQ(cell->itemArtwork->sprite.path, "Items/item_vase");
    cell->SetupItem("ring"); // its picture is not there
    EXPECT_EQ(cell->itemArtwork->sprite.path, "Items/item_vase");
    // The failed load is reported even though the cell goes on showing a valid picture.
    EXPECT_EQ(ErrorCount("Items/no_such_picture"), 1) << ErrorText();

    // A fresh cell has nothing to keep: it shows the placeholder.
    ItemCellButton* fresh = MakeCell("Fresh");
    fresh->SetupItem("ring");
    EXPECT_TRUE(fresh->itemArtwork->sprite.missing);
    EXPECT_EQ(ErrorCount("Items/no_such_picture"), 1); // one error per key
}

TEST_F(ItemCellTest, ClearingASelectedDiscardOfferedCellLeavesItEmpty) {
    ItemCellButton* cell = MakeCell();
    cell->SetupItem("vase");
    cell->Select();
    cell->ActivateDumpItemState();
    cell->SetHidden(true);
    // Checked before the clearing, so that the false expected below proves a change and not a flag
    // that was never set.
    EXPECT_TRUE(cell->animator->GetBool("DumpActive"));

    // Clearing ends the selection and the discard offer together with the item. Only the cover put
    // on by SetHidden stays, and whoever set it has to take it off.
    cell->ClearItem();
    EXPECT_FALSE(cell->selected);
    EXPECT_FALSE(cell->selectedItemOverlay->activeSelf());
    EXPECT_FALSE(cell->inDiscardMode);
    EXPECT_FALSE(cell->animator->GetBool("DumpActive"));
    EXPECT_EQ(cell->itemId, "");
    EXPECT_FALSE(cell->active);
    EXPECT_TRUE(cell->emptyCellImage->activeSelf());
    EXPECT_FALSE(cell->valueIndicator->gameObject()->activeSelf());
    EXPECT_FALSE(cell->categoryIndicator->gameObject()->activeSelf());
    EXPECT_FALSE(cell->itemArtwork->gameObject()->activeSelf());
    EXPECT_EQ(cell->selectedItemBackground->sprite.path, "Cells/cell_empty");
    EXPECT_TRUE(cell->hiddenCellImage->activeSelf()); // the cover is independent

    // Filling has to drop a selection as well: a cell reused for another item must not start out
    // selected.
    cell->Select();
    cell->SetupItem("robot");
    EXPECT_FALSE(cell->selected);
    EXPECT_TRUE(cell->active);
    EXPECT_FALSE(cell->emptyCellImage->activeSelf());
}

TEST_F(ItemCellTest, DiscardOfferSurvivesTheCellBeingHidden) {
    ItemCellButton* cell = MakeCell();
    cell->SetupItem("vase");
    cell->ActivateDumpItemState();
    // This switches the whole object off and on, unlike SetHidden, which only covers the cell. The
    // mode and the animator's flag must both come back, or the cell's state and its look would
    // disagree.
    cell->gameObject()->SetActive(false);
    cell->gameObject()->SetActive(true);
    EXPECT_TRUE(cell->inDiscardMode);
    EXPECT_TRUE(cell->animator->GetBool("DumpActive"));
}

TEST_F(ItemCellTest, UnknownItemLogsEveryConfiguredIdAndFails) {
    ItemCellButton* cell = MakeCell();
    // The exception reaches the caller, so code that fills cells in a loop stops at the first
    // unknown id unless it catches it.
    EXPECT_THROW(cell->SetupItem("gem"), std::out_of_range);
    const std::vector<std::string> infos = log.Infos();
    ASSERT_FALSE(infos.empty());
    // The whole search is a single log message, with the pairs joined without a separator, and it
    // must be the last one logged before the throw.
    EXPECT_EQ(infos.back(),
              "item key Not Found \nitemDictKey: [vase], itemIdx: [gem]itemDictKey: [robot], "
              "itemIdx: [gem]itemDictKey: [ring], itemIdx: [gem]itemDictKey: [watch], itemIdx: [gem]");
    EXPECT_TRUE(cell->active); // left in the filled look
    EXPECT_EQ(cell->itemId, "");
}

TEST_F(ItemCellTest, ClicksCarryTheCellAndTheWipeRemovesTheListeners) {
    ItemCellButton* first = MakeCell("A");
    ItemCellButton* second = MakeCell("B");
    first->SetupItem("vase");
    auto* group = engine::GameObject::Create("Group")->AddComponent<ItemCellsGroup>();
    // The second cell is never filled, so the wipe also meets a cell without an item.
    group->Items = {first, second};
    std::vector<ItemCellButton*> clicked;
    first->onClickItemCell.AddListener([&](ItemCellButton* cell) { clicked.push_back(cell); });
    first->OnClick();
    EXPECT_EQ(clicked, std::vector<ItemCellButton*>{first});
    // The wipe empties the cells and drops their click listeners too. Whoever wants clicks after a
    // reset has to subscribe again.
    group->Reset();
    EXPECT_FALSE(first->active);
    EXPECT_EQ(first->onClickItemCell.ListenerCount(), 0u);
    first->OnClick();
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ItemCellTest, LocalPlayerRedrawsItsCellsAtTheDecisionPhase) {
    engine::GameObject* hud = engine::GameObject::Create("Hud");
    auto* local = hud->AddComponent<LocalPlayerController>();
    local->enemyName = hud->AddChild("Name")->AddComponent<engine::Label>();
    auto* group = hud->AddComponent<ItemCellsGroup>();
    // Five cells for three items, so the redraw must also leave the surplus cells empty.
    for (int i = 0; i < 5; ++i) {
        group->Items.push_back(MakeCell("Cell" + std::to_string(i)));
    }
    local->inventory = group;
    room.Patch([&] {
        room.SetMapEntry("players.me.items", "vase", 2);
        room.SetMapEntry("players.me.items", "robot", 1);
    });
    // The inventory group is assigned and the items are in the room before the connection, so the
    // player starts with them and no item changes afterwards. What the cells show comes from the
    // redraw alone.
    local->Connect(room.State().players.Get("me"), &roomRef);
    // The turn number and the phase go in one patch; the move to DECISION is what brings the
    // redraw.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    std::vector<std::string> shown;
    for (ItemCellButton* cell : group->Items) {
        shown.push_back(cell->itemId);
    }
    // A quantity takes that many cells: two vases fill two, then the robot follows in the order
    // the items were added.
    EXPECT_EQ(shown, (std::vector<std::string>{"vase", "vase", "robot", "", ""}));
    const std::vector<std::string> infos = log.Infos();
    // Exactly one line per item shows that the connection and the phase change together redraw the
    // cells once, not twice.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Item Count: vase : 2"), 1);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Item Count: robot : 1"), 1);
}

// The scene's cell template, filled and drawn by the headless backend: one cell per look (a buffed
// price, a plain one, empty, selected, hidden, offered for discard) in a PNG under the system's temporary
// folder, korvadel-item-cells.png, to be looked at; the test checks the template's references and looks.
TEST(ItemCellTemplateTest, FillsAndDrawsEveryLook) {
    std::unique_ptr<platform::Backend> backend = platform::CreateHeadlessBackend(0.1);
    engine::EngineConfig config;
    config.backend = backend.get();
    config.fixedStep = 0.1;
    config.settingsDir = (std::filesystem::temp_directory_path() / "korvadel-item-cell-settings").string();
    config.clearColor = {90, 110, 140, 255};
    GameAssets assets;
    ScriptedRoom room;
    // Declared after the backend, the assets and the room, which it or its objects point to, so
    // that a failed ASSERT, which returns early, still destroys the engine first.
    auto engine = std::make_unique<engine::Engine>(config);
    {
        // The server's real catalogue, so the expected price below depends on that file. If it
        // cannot be opened, the parse throws and the test fails here.
        std::ifstream file(std::string(KORVADEL_SOURCE_DIR) + "/server/catalogue.json");
        const nlohmann::json catalogue = nlohmann::json::parse(file);
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig::FromDocument(
            {{"items", catalogue["items"]}, {"categories", catalogue["categories"]}});
    }
    assets.roomReference.room = &room;
    room.AddPlayer({.id = "me", .name = "Ana", .clientId = room.ClientId(), .buffs = {{"antiques", 1}}});

    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->transform.Stretch();
    // The position decides the look: 0 buffed, 1 plain, 2 empty (the empty string), 3 selected, 4
    // hidden, 5 offered for discard. The indices used below rely on this order.
    const char* items[] = {"vase", "radio", "", "ring", "camera", "necklace"};
    std::vector<ItemCellButton*> cells;
    for (int i = 0; i < 6; ++i) {
        engine::GameObject* object = engine::Instantiate(ItemCellTemplate(assets), canvas);
        ASSERT_NE(object, nullptr);
        // Three columns and two rows, by remainder and integer division. Cell 4 is in column 1 and
        // row 1, at x = 30 + 170 = 200 and y = 200 + 200 = 400.
        object->transform.Place(
            {0, 0}, {30.0f + 170.0f * static_cast<float>(i % 3), 200.0f + 200.0f * static_cast<float>(i / 3)},
            {120, 150});
        auto* cell = object->GetComponent<ItemCellButton>();
        ASSERT_NE(cell, nullptr);
        if (items[i][0] != '\0') {
            cell->SetupItem(items[i]);
        } else {
            cell->ClearItem();
        }
        cells.push_back(cell);
    }
    // The looks come after the filling, since SetupItem would drop the selection again.
    cells[3]->Select();
    cells[4]->SetHidden(true);
    cells[5]->ActivateDumpItemState();
    // The new looks need some frames to be drawn before the picture is saved.
    engine->RunFrames(5);

    EXPECT_EQ(cells[0]->valueIndicator->text, "$190"); // 95 x 2: one antiques buff
    EXPECT_NE(cells[1]->valueIndicator->text, "");
    EXPECT_TRUE(cells[2]->emptyCellImage->activeSelf());
    EXPECT_TRUE(cells[3]->selectedItemOverlay->activeSelf());
    EXPECT_TRUE(cells[4]->hiddenCellImage->activeSelf());
    EXPECT_TRUE(cells[5]->gameObject()->Find("Discard")->activeSelf());
    // The template must leave the cell with the animator of its own object, as the hand-built
    // cells have.
    EXPECT_EQ(cells[5]->gameObject()->GetComponent<engine::Animator>(), cells[5]->animator);

    std::string error;
    const std::string path = (std::filesystem::temp_directory_path() / "korvadel-item-cells.png").string();
    // Only the saving is checked; the pixels are left to the eye.
    EXPECT_TRUE(backend->SaveScreenshot(path, error)) << error;
    engine.reset();
}

} // namespace
} // namespace Korvadel::Testing
