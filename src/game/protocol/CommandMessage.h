// CommandMessage: the payload of every command the client sends to the game server.
#pragma once

#include "BidAmountArgs.h"
#include "ItemListArgs.h"
#include "SaleArgs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The argument record of the three commands that carry one.
using CommandArgs = std::variant<BidAmountArgs, ItemListArgs, SaleArgs>;

// Sent as the MessagePack map {"command": ..., "commandIndex": ...} or, with arguments,
// {"command": ..., "commandIndex": ..., "args": {...}}: the member names as keys, in this order,
// nothing else, inside the room-data envelope. The packing lives with the room adapter
// (NetworkHandler.cpp, PackCommandMessage), the one game file that sees MessagePack.
//
//     room->Send(CommandMessage("ready"));
//     room->Send(CommandMessage("bid", BidAmountArgs{300}));
struct CommandMessage {
    std::string command;
    std::int32_t commandIndex = 0; // always 0 from this client
    std::optional<CommandArgs> args;

    CommandMessage() = default;
    explicit CommandMessage(std::string commandName) : command(std::move(commandName)) {}
    CommandMessage(std::string commandName, CommandArgs arguments)
        : command(std::move(commandName)), args(std::move(arguments)) {}
};
