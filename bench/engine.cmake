# bench_engine: one engine frame over 1,000 objects, each with an updating component and a running sequence.
if(TARGET korvadel_engine)
  add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/EngineFrameBench.cpp)
  target_link_libraries(bench_engine PRIVATE korvadel_engine benchmark::benchmark)
endif()
