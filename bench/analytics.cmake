# bench_analytics: the cost of logging one event on the caller's thread, the wait until it is durable,
# one synchronous queue commit, and events per second delivered to the reference collector.
if(TARGET korvadel_analytics AND KORVADEL_BUILD_TESTS)
  find_package(CURL REQUIRED)
  add_executable(bench_analytics ${CMAKE_CURRENT_LIST_DIR}/AnalyticsBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/analytics/CollectorProcess.cpp ${PROJECT_SOURCE_DIR}/tests/game/ChildProcess.cpp)
  target_include_directories(bench_analytics PRIVATE ${PROJECT_SOURCE_DIR}/tests/analytics)
  target_link_libraries(bench_analytics PRIVATE korvadel_analytics CURL::libcurl nlohmann_json::nlohmann_json
    benchmark::benchmark)
endif()
