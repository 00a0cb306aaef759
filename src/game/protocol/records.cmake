# The room state records and the command payloads (korvadel_records; no MessagePack: the room adapter
# in NetworkHandler.cpp packs the commands), included by src/game/CMakeLists.txt.
add_library(korvadel_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AuctionState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BuyerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlobalState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerGameState.cpp)
target_include_directories(korvadel_records PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(korvadel_records PUBLIC korvadel_schema)
