// The traffic record both tools write and read: a header naming the format and its version, events
// read back as they were written, and files of another format or version refused as a whole.
#include "net/TrafficRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes traffic records to temporary files and reads them back through TrafficReader. One test
// drives TrafficWriter with a clock it controls and checks times, lines and bytes; the other
// writes files by hand to vary just the first line. TempFile adds a random number to the name so
// that parallel runs are unlikely to collide, and creates nothing itself. The writer or stream
// lives in an inner block, so it is closed before the reader opens the file.
fs::path TempFile(const std::string& name) {
    std::random_device random;
    return fs::temp_directory_path() / (name + "-" + std::to_string(random()));
}

TEST(TrafficRecord, WhatIsWrittenIsReadBackWithItsTimesAndLines) {
    const fs::path path = TempFile("traffic-record");
    // The writer's clock captures this by reference, so changing it sets the time of the next
    // event. 0.25 and 1.5 are exact in binary, which lets the test compare them for equality.
    double now = 0.25;
    {
        net::TrafficWriter writer(path.string(), [&now] { return now; });
        ASSERT_TRUE(writer.Ok());
        net::TrafficEvent open;
        open.kind = net::TransportEvent::Kind::Open;
        writer.Write(open);
        now = 1.5;
        const std::uint8_t bytes[] = {0x91, 0x0c};
        net::TrafficEvent leave;
        leave.socket = net::TrafficEvent::Socket::Room;
        leave.roomName = "bidpvp";
        leave.outgoing = true;
        leave.bytes = bytes;
        writer.Write(leave);
        // Nothing is lost to a crash: each line is on disk once written.
        std::ifstream partial(path);
        std::string text((std::istreambuf_iterator<char>(partial)), std::istreambuf_iterator<char>());
        // The three newlines are the header and two events, counted while the writer is still
        // alive, so its destructor cannot have flushed them.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    }
    net::TrafficReader reader(path.string());
    ASSERT_TRUE(reader.Ok()) << reader.Error();
    EXPECT_EQ(reader.Version(), 1);
    auto first = reader.Next();
    ASSERT_EQ(first.kind, net::TrafficReader::Entry::Kind::Event);
    EXPECT_EQ(first.line, 2);
    EXPECT_EQ(first.recorded.seconds, 0.25);
    EXPECT_EQ(first.recorded.event.kind, net::TransportEvent::Kind::Open);
    auto second = reader.Next();
    ASSERT_EQ(second.kind, net::TrafficReader::Entry::Kind::Event);
    second.recorded.Bind();
    EXPECT_EQ(second.recorded.seconds, 1.5);
    EXPECT_TRUE(second.recorded.event.outgoing);
    EXPECT_EQ(second.recorded.event.roomName, "bidpvp");
    EXPECT_EQ(second.recorded.bytes, (std::vector<std::uint8_t>{0x91, 0x0c}));
    EXPECT_EQ(reader.Next().kind, net::TrafficReader::Entry::Kind::End);
    fs::remove(path);
}

TEST(TrafficRecord, TheHeaderDecidesWhetherAFileCanBeRead) {
    const std::string event = R"({"t":0.5,"socket":"matchmaking","dir":"in","event":"open"})";
    struct Case {
        std::string first;
        bool readable;
        std::string error;   // a part of it
        long long eventLine; // where the event is found
    };
    const Case cases[] = {
        {R"({"format":"korvadel-traffic","version":1})", true, "", 2},
        {"", true, "", 1}, // written before the header existed: the event comes first
        {R"({"format":"korvadel-traffic","version":2})", false,
         "format version 2, which this build cannot read", 0},
        {R"({"format":"korvadel-traffic"})", false, "format version (none)", 0},
        {R"({"format":"something-else","version":1})", false, "is not a traffic record", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const fs::path path = TempFile("traffic-header");
        {
            std::ofstream out(path);
            if (!c.first.empty()) {
                out << c.first << "\n";
            }
            out << event << "\n";
        }
        net::TrafficReader reader(path.string());
        EXPECT_EQ(reader.Ok(), c.readable) << reader.Error();
        if (c.readable) {
            const auto entry = reader.Next();
            EXPECT_EQ(entry.kind, net::TrafficReader::Entry::Kind::Event);
            EXPECT_EQ(entry.line, c.eventLine);
        } else {
            EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
            // The event after the header is the same one the readable cases return, so End here
            // comes from the header alone.
            EXPECT_EQ(reader.Next().kind, net::TrafficReader::Entry::Kind::End) << "nothing of it is played";
        }
        fs::remove(path);
    }
}

} // namespace
