// Pure rule arithmetic shared by the room and its bots: travel costs, sale
// pricing, the best sale a player can make and the cheapest surplus to drop.
"use strict";

const DESTINATIONS = ["DUMPSTER", "GAS_STATION", "SPECIALIST", "BUYER", "AUCTION"];

// Gas a trip to `destination` costs; the "stay" price applies when the player
// is already there (lastPlace compared without regard to case).
function travelCost(travelCosts, lastPlace, destination) {
  const costs = travelCosts[destination];
  const staying = String(lastPlace || "").toUpperCase() === destination;
  return staying ? costs.stay : costs.go;
}

// Expands an item-count map into one entry per unit, keys in map order.
function ownedList(items) {
  const list = [];
  for (const id of Object.keys(items)) {
    for (let n = 0; n < items[id]; n++) list.push(id);
  }
  return list;
}

function itemCount(items) {
  let total = 0;
  for (const id of Object.keys(items)) total += items[id];
  return total;
}

// What a buyer pays for exactly these items: the whole bonus plus each item's
// whole value times 1 + its category's buffs.
function salePrice(catalogue, buyer, itemIds, buffs) {
  let price = Math.trunc(buyer.bonus);
  for (const id of itemIds) {
    const item = catalogue.items[id];
    const whole = Math.trunc(item.price);
    price += whole * (1 + (buffs[item.category] || 0));
  }
  return price;
}

// Checks a proposed sale: one owned unit per wanted category, in the buyer's
// order. Returns null when valid, otherwise the reason it is not.
function checkSale(catalogue, buyer, itemIds, items) {
  if (itemIds.length !== buyer.categories.length) {
    return `buyer wants ${buyer.categories.length} items, got ${itemIds.length}`;
  }
  const remaining = {};
  for (let k = 0; k < itemIds.length; k++) {
    const id = itemIds[k];
    const item = Object.prototype.hasOwnProperty.call(catalogue.items, id) ? catalogue.items[id] : undefined;
    if (!item) return `unknown item ${JSON.stringify(id)}`;
    if (item.category !== buyer.categories[k]) {
      return `item ${id} is not of category ${buyer.categories[k]}`;
    }
    if (remaining[id] === undefined) remaining[id] = items[id] || 0;
    if (remaining[id] <= 0) return `item ${id} not owned`;
    remaining[id]--;
  }
  return null;
}

// The client's greedy choice: for every wanted category in order, the most
// valuable unit of it not yet taken (stable on equal values). Returns the
// chosen ids, or null when some category cannot be served.
function bestSale(catalogue, buyer, items) {
  const sorted = ownedList(items)
    .map((id, position) => ({ id, position }))
    .sort((a, b) => catalogue.items[b.id].price - catalogue.items[a.id].price || a.position - b.position);
  const taken = new Array(sorted.length).fill(false);
  const chosen = [];
  for (const category of buyer.categories) {
    const k = sorted.findIndex((entry, i) => !taken[i] && catalogue.items[entry.id].category === category);
    if (k < 0) return null;
    taken[k] = true;
    chosen.push(sorted[k].id);
  }
  return chosen;
}

// The `count` cheapest units a player holds (lowest base price first, map order on ties).
function cheapestUnits(catalogue, items, count) {
  return ownedList(items)
    .map((id, position) => ({ id, position }))
    .sort((a, b) => catalogue.items[a.id].price - catalogue.items[b.id].price || a.position - b.position)
    .slice(0, Math.max(0, count))
    .map((entry) => entry.id);
}

module.exports = { DESTINATIONS, travelCost, ownedList, itemCount, salePrice, checkSale, bestSale, cheapestUnits };
