// MatchEvents: the event tables of the match, parameter by parameter in their order.
#include "game/analytics/MatchEvents.h"

#include "analytics/WireFormat.h"
#include "game/protocol/ServerGameConfig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace Korvadel::Networking {

namespace {

using analytics::Parameter;

// Turns the room's facts and the game configuration into named analytics events whose parameters
// keep a fixed order. Small helpers make the typed parameters and find the local player, the
// boosts and the lot values; the public builders combine them. Nothing is kept between calls, so a
// result depends only on the arguments. Builders that report on the local player go through Local,
// which throws when there is none, while the two auction builders return nothing when their event
// is not due.
Parameter Text(const char* name, std::string value) {
    return {name, std::move(value)};
}
Parameter Integer(const char* name, std::int64_t value) {
    return {name, value};
}
Parameter Real(const char* name, double value) {
    return {name, value};
}
// Flags travel as the texts "True" and "False", not as numbers.
Parameter Boolean(const char* name, bool value) {
    return {name, std::string(value ? "True" : "False")};
}

// The reference points into the caller's facts, so it must not outlive them. Throwing here keeps a
// builder from reporting made-up values for a player who is not there.
const PlayerFacts& Local(const MatchFacts& facts) {
    const PlayerFacts* local = facts.LocalPlayer();
    if (local == nullptr) {
        throw std::runtime_error("no local player in room " + facts.roomId);
    }
    return *local;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An empty text counts as blank too, since all_of is true for an empty range; TurnFinished relies
// on this for its timeout case.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Letter case is ignored, so "Auction" and "auction" both match, but surrounding spaces are not
// trimmed.
bool AtAuction(const PlayerFacts& player) {
    return Lower(player.action) == "auction";
}

bool IsAuctionTurn(const ServerGameConfig& config, std::int64_t turn) {
    const auto& turns = config.gameParameters.auctionTurns;
    return std::find(turns.begin(), turns.end(), turn) != turns.end();
}

// Searches in list order: with duplicate keys the first entry wins, and `missing` comes back when
// no key matches. An absent boost or bid therefore becomes 0 instead of an error.
template <class Value>
Value Lookup(const std::vector<std::pair<std::string, Value>>& entries, const std::string& key,
             Value missing) {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return v;
        }
    }
    return missing;
}

std::int32_t Buffs(const PlayerFacts& player, const std::string& category) {
    return Lookup(player.buffs, category, std::int32_t{0});
}

// Lot positions [first, last) with their whole item values times the local player's boost.
std::int32_t LotValue(const MatchFacts& facts, const ServerGameConfig& config, std::int64_t first,
                      std::int64_t last) {
    const PlayerFacts& local = Local(facts);
    std::int64_t sum = 0;
    // `first` is negative when more items are hidden than the lot holds; starting at 0 then covers
    // the whole lot. A `last` of zero or less skips the loop and gives 0.
    for (std::int64_t k = std::max<std::int64_t>(first, 0); k < last; ++k) {
        const std::string itemId = Lookup(facts.auctionItems, std::to_string(k), std::string());
        const auto& item = config.items.at(itemId);
        // An item worth 100 in a category the local player has boosted twice adds 100 * (1 + 2) =
        // 300; without a boost it adds its plain 100.
        sum += static_cast<std::int64_t>(item.value) * (1 + Buffs(local, item.category));
    }
    return static_cast<std::int32_t>(sum);
}

// The decimal the configuration wrote, as the nearest double: the configuration's numbers are held
// as floats, and 0.3f widened is 0.30000001192092896. The shortest text that reads back as the same
// float is the configured one.
double ConfiguredDecimal(float value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    // Starts as the widened float because from_chars leaves its target alone when parsing fails.
    // For 0.3f the buffer holds "0.3", which then reads back as the double nearest to 0.3.
    double decimal = value;
    std::from_chars(text.data(), written.ptr, decimal);
    return decimal;
}

// Both lock choices share this one parameter list, so they differ by event name alone. The action
// is passed on as it stands: a blank one is not replaced here, unlike in TurnFinished.
AnalyticsEvent LockChoice(const char* name, const MatchFacts& facts) {
    const PlayerFacts& local = Local(facts);
    return {name,
            {Integer("current_turn", facts.turnNumber), Text("room_id", facts.roomId),
             Text("lock_players", "null"), Text("destination_chosen", local.action)}};
}

// The local player is among those counted, so once the first test passes the count is at least 1,
// and "not 1" means two or more at the auction, bots included.
bool AuctionEventDue(const MatchFacts& facts) {
    return AtAuction(Local(facts)) && MatchEvents::CountPlayersInAuction(facts) != 1;
}

} // namespace

std::int32_t MatchEvents::CountNonBotPlayers(const MatchFacts& facts) {
    return static_cast<std::int32_t>(std::count_if(facts.players.begin(), facts.players.end(),
                                                   [](const PlayerFacts& p) { return !p.isBot; }));
}

std::int32_t MatchEvents::CountPlayersInAuction(const MatchFacts& facts) {
    return static_cast<std::int32_t>(std::count_if(facts.players.begin(), facts.players.end(), AtAuction));
}

// With 5 lot entries and 2 hidden, positions 0 to 2 are visible and 3 to 4 are hidden. The split
// relies on the positions being the texts "0" up to the entry count minus one, without gaps.
std::int32_t MatchEvents::GetAuctionVisibleValue(const MatchFacts& facts, const ServerGameConfig& config) {
    const auto count = static_cast<std::int64_t>(facts.auctionItems.size());
    return LotValue(facts, config, 0, count - config.gameParameters.auctionHiddenItemsAmount);
}

std::int32_t MatchEvents::GetAuctionHiddenValue(const MatchFacts& facts, const ServerGameConfig& config) {
    const auto count = static_cast<std::int64_t>(facts.auctionItems.size());
    return LotValue(facts, config, count - config.gameParameters.auctionHiddenItemsAmount, count);
}

std::string MatchEvents::BoostCountName(const std::string& categoryId,
                                        const std::vector<std::string>& taken) {
    constexpr std::string_view Suffix = "_boost_count";
    constexpr std::size_t MaxName = 40;
    const auto isTaken = [&](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    if (std::string plain = categoryId + std::string(Suffix);
        analytics::WireFormat::IsValidName(plain, MaxName) && !isTaken(plain)) {
        return plain;
    }
    std::string stem;
    for (const unsigned char c : categoryId) {
        // The c < 0x80 test keeps the result ASCII even if the locale counts other bytes as
        // letters. Replacement goes byte by byte, so "car parts" gives "car_parts", and a two-byte
        // UTF-8 character gives two underscores.
        stem += (std::isalnum(c) != 0 && c < 0x80) || c == '_' ? static_cast<char>(c) : '_';
    }
    // Reserved prefixes are tested on the full name because the suffix can complete one: the stem
    // "ga" does not contain "ga_", but "ga_boost_count" starts with it.
    const std::string full = stem + std::string(Suffix);
    if (stem.empty() || std::isalpha(static_cast<unsigned char>(stem.front())) == 0 ||
        full.starts_with("ga_") || full.starts_with("google_") || full.starts_with("firebase_")) {
        stem = "c_" + stem;
    }
    const auto name = [&](const std::string& mark) {
        // The suffix takes 12 of the 40 characters, which leaves 28 for the stem, or 26 beside the
        // mark "_2". Only the stem is cut, so the mark that tells two names apart survives.
        const std::size_t room = MaxName - Suffix.size() - mark.size();
        return stem.substr(0, room) + mark + std::string(Suffix);
    };
    std::string candidate = name("");
    // Distinct ids can meet here after cleaning or cutting. Each try carries a new number, so the
    // loop ends once it finds one that the finite list `taken` does not hold.
    for (int n = 2; isTaken(candidate); ++n) {
        candidate = name("_" + std::to_string(n));
    }
    return candidate;
}

std::string MatchEvents::GetAuctionTurnsString(const std::vector<std::int32_t>& auctionTurns) {
    std::string text = "[ ";
    for (std::size_t i = 0; i < auctionTurns.size(); ++i) {
        if (i > 0) {
            text += " ,";
        }
        text += std::to_string(auctionTurns[i]);
    }
    return text + "]";
}

// Needs no local player, so it does not throw for lack of one.
AnalyticsEvent MatchEvents::MatchStarted(const MatchFacts& facts, const ServerGameConfig& config,
                                         std::int32_t avatarIndex) {
    return {"match_started",
            {Text("room_id", facts.roomId), Integer("avatar_chosen", avatarIndex),
             Integer("number_of_users", CountNonBotPlayers(facts)),
             Text("auction_order", GetAuctionTurnsString(config.gameParameters.auctionTurns))}};
}

std::vector<AnalyticsEvent> MatchEvents::TurnFinished(const MatchFacts& facts, const ServerGameConfig& config,
                                                      const SaleFacts& sale) {
    const PlayerFacts& local = Local(facts);
    const bool auctionAvailable = IsAuctionTurn(config, facts.turnNumber);
    AnalyticsEvent event{
        "turn_finished",
        {Text("room_id", facts.roomId), Integer("current_turn", facts.turnNumber),
         Integer("sc_count", local.money), Integer("gas_count", local.gas),
         Integer("token_count", local.lockTokens),
         // The state leaves `action` empty (or blank) when the decision timed out.
         Text("destination_chosen", IsBlank(local.action) ? "gas_station_timeout" : local.action),
         Boolean("auction_available", auctionAvailable)}};
    // The lower-case copy only selects the extra parameters; "destination_chosen" keeps the
    // spelling of the state.
    const std::string action = Lower(local.action);
    // A buyer turn without a recorded sale carries no combo parameters at all, rather than zeros.
    if (action == "buyer" && !sale.buyerUsed.empty()) {
        event.parameters.push_back(Text("combo_sold_id", sale.buyerUsed));
        // A buyer the configuration does not list still leaves its sale in the event, with no bonus.
        const auto* buyer = config.buyers.Find(sale.buyerUsed);
        event.parameters.push_back(
            Real("combo_bonus_value", buyer != nullptr ? ConfiguredDecimal(buyer->bonus) : 0.0));
        event.parameters.push_back(Integer("combo_default_profit", sale.buyerTotalValueNoBoost));
        event.parameters.push_back(Integer("combo_total_profit", sale.buyerTotalValue));
    } else if (action == "dumpster") {
        event.parameters.push_back(Text("dumpster_item_obtained", local.lastDumpsterItem));
    } else if (action == "specialist") {
        event.parameters.push_back(Text("boost_category_obtained", local.lastSpecialistBuff));
    }
    std::vector<AnalyticsEvent> events{std::move(event)};
    // Bots count as well: a single bot at the auction is enough to hold back "auction_ignored".
    if (auctionAvailable && CountPlayersInAuction(facts) == 0) {
        events.push_back(AuctionIgnored(facts));
    }
    return events;
}

AnalyticsEvent MatchEvents::TurnStarted(const MatchFacts& facts, const ServerGameConfig& config) {
    const PlayerFacts& local = Local(facts);
    const std::int64_t turn = facts.turnNumber;
    AnalyticsEvent event{"turn_started",
                         {Text("room_id", facts.roomId), Integer("current_turn", turn),
                          Integer("sc_count", local.money), Integer("gas_count", local.gas),
                          Integer("token_count", local.lockTokens),
                          Boolean("auction_available", IsAuctionTurn(config, turn))}};
    std::vector<std::string> names;
    for (const auto& [id, category] : config.categories) {
        // Passing the names given so far keeps them unique within the event. The ids "a b" and
        // "a-b" become "a_b_boost_count" and "a_b_2_boost_count", and the order of
        // `config.categories` decides which one gets the number.
        names.push_back(MatchEvents::BoostCountName(id, names));
        event.parameters.push_back({names.back(), std::int64_t{Buffs(local, id)}});
    }
    return event;
}

AnalyticsEvent MatchEvents::AuctionIgnored(const MatchFacts& facts) {
    return {"auction_ignored", {Text("room_id", facts.roomId)}};
}

std::optional<AnalyticsEvent> MatchEvents::AuctionStarted(const MatchFacts& facts,
                                                          const ServerGameConfig& config) {
    if (!AuctionEventDue(facts)) {
        return std::nullopt;
    }
    AnalyticsEvent event{"auction_started",
                         {Integer("current_turn", facts.turnNumber), Text("room_id", facts.roomId),
                          Integer("auction_players", CountNonBotPlayers(facts))}};
    static const char* const ItemNames[] = {"auction_item_1_id", "auction_item_2_id", "auction_item_3_id",
                                            "auction_item_4_id", "auction_item_5_id"};
    for (int k = 0; k < 5; ++k) {
        // A lot of fewer than five items reports "" for the positions it lacks.
        event.parameters.push_back(
            Text(ItemNames[k], Lookup(facts.auctionItems, std::to_string(k), std::string())));
    }
    event.parameters.push_back(Integer("hidden_items_count", config.gameParameters.auctionHiddenItemsAmount));
    return event;
}

std::optional<AnalyticsEvent> MatchEvents::AuctionFinished(const MatchFacts& facts,
                                                           const ServerGameConfig& config) {
    if (!AuctionEventDue(facts)) {
        return std::nullopt;
    }
    const PlayerFacts& local = Local(facts);
    // Bids and the winner are held by player id, so the local side compares `id`, not `clientId`.
    // A player without a public bid reports 0.
    return AnalyticsEvent{
        "auction_finished",
        {Integer("current_turn", facts.turnNumber), Text("room_id", facts.roomId),
         Integer("auction_visible_value", GetAuctionVisibleValue(facts, config)),
         Integer("auction_hidden_value", GetAuctionHiddenValue(facts, config)),
         Integer("winners_bid", Lookup(facts.auctionPublicBids, facts.auctionWinner, std::int32_t{0})),
         Integer("player_bid", Lookup(facts.auctionPublicBids, local.id, std::int32_t{0})),
         Boolean("player_got_auction", facts.auctionWinner == local.id)}};
}

AnalyticsEvent MatchEvents::PlayerChooseLock(const MatchFacts& facts) {
    return LockChoice("player_choose_lock", facts);
}

AnalyticsEvent MatchEvents::PlayerChooseNoLock(const MatchFacts& facts) {
    return LockChoice("player_choose_no_lock", facts);
}

AnalyticsEvent MatchEvents::PlayerLocked(const MatchFacts& facts) {
    const PlayerFacts& local = Local(facts);
    return {"player_locked",
            {Integer("current_turn", facts.turnNumber), Text("room_id", facts.roomId),
             Text("destination_chosen", local.action)}};
}

AnalyticsEvent MatchEvents::MatchFinished(const MatchFacts& facts, const ServerGameConfig& config) {
    const PlayerFacts& local = Local(facts);
    std::vector<const PlayerFacts*> ascending;
    // Sorting pointers leaves `facts.players` in its own order and copies no player record.
    for (const PlayerFacts& player : facts.players) {
        ascending.push_back(&player);
    }
    std::stable_sort(ascending.begin(), ascending.end(),
                     [](const PlayerFacts* a, const PlayerFacts* b) { return a->money < b->money; });
    std::int64_t finalPosition = 0;
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        if (ascending[i]->clientId == facts.clientId) {
            finalPosition = static_cast<std::int64_t>(i);
            break;
        }
    }
    // A room of fewer than three players reports 0 for the places nobody holds.
    const auto score = [&](std::size_t place) {
        return place < ascending.size() ? std::int64_t{ascending[place]->money} : std::int64_t{0};
    };
    // The profit is widened to 64 bits before the subtraction and may be negative: 700 left from a
    // starting 1000 reports -300.
    return {"match_finished",
            {Text("room_id", facts.roomId), Integer("number_of_users", CountNonBotPlayers(facts)),
             Integer("player_profit", std::int64_t{local.money} - config.gameParameters.startingMoney),
             Integer("final_position", finalPosition), Integer("first_position_score", score(0)),
             Integer("second_position_score", score(1)), Integer("third_position_score", score(2))}};
}

} // namespace Korvadel::Networking
