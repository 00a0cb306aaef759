# bench_engine: one engine frame over 1,000 objects, each with an updating component and a running sequence;
# and a frame of the real game scene.
if(TARGET korvadel_engine)
  add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/EngineFrameBench.cpp ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp)
  target_link_libraries(bench_engine PRIVATE korvadel_engine benchmark::benchmark)
  # The game scene case drives the scene with the game tests' scripted room (real patches through the
  # real decoder), so it is built where the tests are.
  if(TARGET korvadel_game AND TARGET korvadel_schema_test_support)
    target_sources(bench_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/ScriptedRoom.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/game/SchemaPatchWriter.cpp)
    target_include_directories(bench_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests/game)
    target_link_libraries(bench_engine PRIVATE korvadel_game korvadel_platform korvadel_schema_test_support GTest::gtest)
    target_compile_definitions(bench_engine PRIVATE KORVADEL_BENCH_GAME_SCENE)
  endif()
endif()
