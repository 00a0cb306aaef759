# bench_turns: what the analytics pay after every frame of the room to keep the turn's facts.
if(TARGET korvadel_analytics AND KORVADEL_BUILD_TESTS)
  add_executable(bench_turns ${CMAKE_CURRENT_LIST_DIR}/TurnSnapshotBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
    ${PROJECT_SOURCE_DIR}/tests/game/ScriptedRoom.cpp ${PROJECT_SOURCE_DIR}/tests/game/SchemaPatchWriter.cpp)
  target_include_directories(bench_turns PRIVATE ${PROJECT_SOURCE_DIR}/tests/game)
  target_link_libraries(bench_turns PRIVATE korvadel_game korvadel_schema_test_support GTest::gtest
    benchmark::benchmark)
endif()
