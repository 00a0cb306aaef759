// Builds the fuzzers' seed corpus from the captured session: every captured frame alone, and the
// room socket's frames in order (JOIN_ROOM, the full state, the patches), in the fuzzers' input
// form (frames each prefixed with a 2-byte little-endian length).
//
//   make_fuzz_corpus CAPTURES_DIR STATE_CORPUS_DIR FRAMES_CORPUS_DIR
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadHex(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string digits;
    for (char c : text.str()) {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            digits.push_back(c);
        }
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void AppendFrame(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& frame) {
    out.push_back(static_cast<std::uint8_t>(frame.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(frame.size() >> 8));
    out.insert(out.end(), frame.begin(), frame.end());
}

void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_fuzz_corpus CAPTURES_DIR STATE_CORPUS_DIR FRAMES_CORPUS_DIR\n";
        return 2;
    }
    const fs::path captures = argv[1];
    const fs::path stateDir = argv[2];
    const fs::path framesDir = argv[3];
    fs::create_directories(stateDir);
    fs::create_directories(framesDir);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(captures)) {
        if (entry.path().extension() == ".hex") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<std::uint8_t> stateSession{0};   // first byte even: no handshake check
    std::vector<std::uint8_t> stateHandshake{1}; // first byte odd: the first frame is a handshake
    std::vector<std::uint8_t> roomSession;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const auto frame = ReadHex(file);
        std::vector<std::uint8_t> single;
        AppendFrame(single, frame);
        Write(framesDir / (file.stem().string() + ".bin"), single);
        if (name.find("-s2c-room-") == std::string::npos) {
            continue;
        }
        AppendFrame(roomSession, frame);
        const bool payload = name.find("-code.hex") == std::string::npos && frame.size() > 1;
        if (name.find("-join-room.hex") != std::string::npos) {
            // The handshake: the rest of JOIN_ROOM after code, session id and serializer id.
            std::size_t at = 1;
            at += 1 + frame.at(at);
            at += 1 + frame.at(at);
            AppendFrame(stateHandshake, std::vector<std::uint8_t>(
                                            frame.begin() + static_cast<std::ptrdiff_t>(at), frame.end()));
        } else if (payload && name.find("-data.hex") == std::string::npos) {
            AppendFrame(stateSession, frame); // a full state or a patch
            std::vector<std::uint8_t> alone{0};
            AppendFrame(alone, frame);
            Write(stateDir / (file.stem().string() + ".bin"), alone);
        }
    }
    Write(stateDir / "session.bin", stateSession);
    Write(stateDir / "handshake.bin", stateHandshake);
    Write(framesDir / "room-session.bin", roomSession);
    // Found by fuzzing: a room message holding uint64 max reads as the double 2^64, which
    // msgpack-cxx packs through an out-of-range cast.
    Write(framesDir / "room-data-uint64-max.bin",
          {0x01, 0x00, 0x0d, 0x0a, 0x00, 0x91, 0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
    return 0;
}
