// CommandMessage: the payload of every command the client sends to the game server.
#pragma once

#include "BidAmountArgs.h"
#include "ItemListArgs.h"
#include "SaleArgs.h"

#include <cstdint>
#include <msgpack.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The argument record of the three commands that carry one.
using CommandArgs = std::variant<BidAmountArgs, ItemListArgs, SaleArgs>;

// Packs as the map {"command": ..., "commandIndex": ...} or, with arguments,
// {"command": ..., "commandIndex": ..., "args": {...}}: the member names as keys, in this order,
// nothing else. Room::Send wraps it in the room-data envelope.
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

    template <typename Packer>
    void msgpack_pack(Packer& packer) const {
        packer.pack_map(args ? 3 : 2);
        packer.pack_str(7);
        packer.pack_str_body("command", 7);
        packer.pack(command);
        packer.pack_str(12);
        packer.pack_str_body("commandIndex", 12);
        packer.pack(commandIndex);
        if (args) {
            packer.pack_str(4);
            packer.pack_str_body("args", 4);
            std::visit([&packer](const auto& record) { record.msgpack_pack(packer); }, *args);
        }
    }
};
