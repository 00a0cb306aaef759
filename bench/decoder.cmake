# bench_decoder: the schema state decoder on the recorded match streams, beside the reference JS decoder.
add_executable(bench_decoder ${CMAKE_CURRENT_LIST_DIR}/DecoderBench.cpp)
target_link_libraries(bench_decoder PRIVATE korvadel_records korvadel_schema nlohmann_json::nlohmann_json)
