# The game's components, scenes and templates (korvadel_game), included by src/game/CMakeLists.txt.
# Every .cpp under src/game belongs to it except the state records, which are korvadel_records.
file(GLOB_RECURSE KORVADEL_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER KORVADEL_GAME_SOURCES EXCLUDE REGEX
     "/protocol/(AuctionState|BuyerState|GlobalState|LockState|MatchState|PlayerState|ServerGameState)\\.cpp$")
add_library(korvadel_game STATIC ${KORVADEL_GAME_SOURCES})
# Included as "game/protocol/NetworkHandler.h", "game/match/GameController.h", ...
target_include_directories(korvadel_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(korvadel_game PUBLIC korvadel_engine korvadel_net korvadel_analytics korvadel_records
  nlohmann_json::nlohmann_json)
