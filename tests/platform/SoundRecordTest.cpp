// SoundRecord over a long run: the channels one-shots leave open and the events it keeps stay bounded,
// while the observer still sees every event.
#include "platform/SoundRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Checks the bookkeeping of SoundRecord without playing any audio: which channels count as open,
// which ids are still valid and which events are kept. The record gets its time from a callback
// that returns `clock`, so tests move time by adding to that field instead of waiting. Plays give
// out rising ids and add events, which the tests then read back from the kept list or count
// through the observer.
class SoundRecordTest : public testing::Test {
protected:
    // Declared before `record`, so it is initialised before the callback that reads it can be
    // called.
    double clock = 0.0;
    SoundRecord record{[this] { return clock; }};

    // Plays `count` one-shots that nobody stops (as AudioSource leaves them), one per tick of the clock.
    void PlayOneShots(int count) {
        // Ids of accepted plays are above zero and a refusal is -1, so this also proves that no
        // play was turned away. The assertion leaves only this helper, not the test that called
        // it.
        for (int i = 0; i < count; ++i) {
            clock += 0.1;
            ASSERT_GT(record.Play("effect.ogg", false, 1.0f), 0);
        }
    }
};

TEST_F(SoundRecordTest, OneShotsNobodyStopsTakeTheOldestOneShotsPlaceAndLoopsStayOpen) {
    const ChannelId music = record.Play("music.ogg", true, 0.5f);
    const ChannelId firstEffect = record.Play("effect.ogg", false, 1.0f);
    // Ten times the limit, so the first effect is certain to have lost its place, while the loop
    // opened before it must not.
    PlayOneShots(static_cast<int>(SoundRecord::MaxOpenChannels) * 10);
    EXPECT_EQ(record.OpenChannels(), SoundRecord::MaxOpenChannels);

    // The first effect would have ended long ago: stopping it records nothing. The music still plays.
    const std::size_t before = record.Events().size();
    record.Stop(firstEffect);
    record.SetVolume(firstEffect, 0.2f);
    EXPECT_EQ(record.Events().size(), before);
    record.SetVolume(music, 0.0f);
    record.Stop(music);
    // The volume change and the stop add one event each. The size can show this only while the
    // total stays below the number of kept events; at that limit each new event would push out an
    // old one.
    ASSERT_EQ(record.Events().size(), before + 2);
    EXPECT_EQ(record.Events().back().kind, SoundEvent::Kind::Stop);
    EXPECT_EQ(record.Events().back().channel, music);
    EXPECT_EQ(record.Events().back().file, "music.ogg");
}

TEST_F(SoundRecordTest, APlayIsRefusedOnlyWhileEveryChannelLoops) {
    std::vector<ChannelId> loops;
    for (std::size_t i = 0; i < SoundRecord::MaxOpenChannels; ++i) {
        loops.push_back(record.Play("loop.ogg", true, 1.0f));
    }
    const std::size_t before = record.Events().size();
    EXPECT_EQ(record.Play("effect.ogg", false, 1.0f), -1);
    EXPECT_EQ(record.Events().size(), before); // nothing was played
    record.Stop(loops.front());
    // One stopped loop frees one place. The new id is higher than the last loop's, so the stopped
    // loop's id is not handed out again.
    EXPECT_GT(record.Play("effect.ogg", false, 1.0f), loops.back());
    EXPECT_EQ(record.OpenChannels(), SoundRecord::MaxOpenChannels);
}

TEST_F(SoundRecordTest, EventsKeepsTheLatestOnesAndTheObserverSeesEveryOne) {
    struct Case {
        const char* name;
        std::size_t kept;
        int plays;
    };
    const Case cases[] = {
        {"the default, over far more plays than it keeps", SoundRecord::DefaultKeptEvents,
         static_cast<int>(SoundRecord::DefaultKeptEvents) * 3},
        {"fewer plays than kept", 10, 4},
        {"a few kept", 5, 40},
        {"none kept", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so ids and kept events do not carry over from the case
        // before.
        SoundRecord one{[this] { return clock; }};
        int observed = 0;
        one.SetObserver([&observed](const SoundEvent&) { ++observed; });
        one.SetKeptEvents(c.kept);
        ChannelId last = 0;
        for (int i = 0; i < c.plays; ++i) {
            last = one.Play("effect.ogg", false, 1.0f);
        }
        EXPECT_EQ(observed, c.plays);
        const std::size_t plays = static_cast<std::size_t>(c.plays);
        // Short runs keep everything, as with 4 plays and room for 10; longer ones stop at the
        // limit.
        ASSERT_EQ(one.Events().size(), std::min(c.kept, plays));
        // With none kept the list is empty, and front and back may not be called on it.
        if (c.kept > 0) {
            EXPECT_EQ(one.Events().back().channel, last); // the newest is kept, the oldest went first
            // Ids rise by one per play, so the oldest kept follows from the newest: with 5 kept
            // and a newest id of 40 it is 40 - 5 + 1 = 36.
            EXPECT_EQ(one.Events().front().channel, last - static_cast<ChannelId>(one.Events().size()) + 1);
        }
    }
}

TEST_F(SoundRecordTest, FewerKeptEventsDropTheOldestAtOnce) {
    PlayOneShots(20);
    // Copied before the list is cut. Three kept events then end at this id and begin two below it.
    const ChannelId newest = record.Events().back().channel;
    record.SetKeptEvents(3);
    ASSERT_EQ(record.Events().size(), 3u);
    EXPECT_EQ(record.Events().front().channel, newest - 2);
    record.SetKeptEvents(0);
    EXPECT_TRUE(record.Events().empty());
}

} // namespace
