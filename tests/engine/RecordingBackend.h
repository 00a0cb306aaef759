// A backend for the widget, audio and particle tests: it draws nothing and plays nothing, but writes
// down every drawing and audio call so that tests can read what a widget drew or a source played.
// Text is measured as a fixed-width font: each byte is half the font size wide.
#pragma once

#include "platform/Backend.h"

#include <map>
#include <string>
#include <vector>

// Answers the engine from memory: drawing calls append to one list that lasts until the next frame
// begins, while audio calls pile up until a test clears them. Texture ids and sizes are fixed, and
// sound and channel ids come from list lengths. The clock moves only when a test sets it, and
// polling yields no events. Tests read the public members directly or pick one kind of draw with
// DrawsOf.
class RecordingBackend : public platform::Backend {
public:
    // One record serves all four kinds, and fields a kind has no use for keep empty values. The
    // drawing methods fill it by position, so reordering the fields means changing each of them.
    struct Draw {
        std::string kind; // "rect", "texture", "geometry", "text"
        platform::Rect dst;
        platform::Rect uv;
        platform::Color color;
        platform::TextureId texture = 0;
        std::vector<platform::Vertex> vertices;
        std::string text;
        platform::TextStyle style;
    };
    struct Play {
        platform::SoundId sound;
        bool loop;
        float volume;
        platform::ChannelId channel;
    };

    std::vector<Draw> draws; // of the last frame
    std::vector<Play> plays;
    std::vector<platform::ChannelId> stopped;
    std::map<platform::ChannelId, float> volumes; // last volume set (or started with) per channel
    std::vector<std::string> loadedSounds;
    bool textInputActive = false;
    std::string clipboard; // what SetClipboardText was last given
    double clock = 0.0;

    double Now() override { return clock; }
    bool IsHeadless() const override { return true; }
    void PollEvents(std::vector<platform::InputEvent>&) override {}
    // Clearing at the start rather than in EndFrame keeps a finished frame's draws readable
    // between frames.
    void BeginFrame(platform::Color) override { draws.clear(); }
    void EndFrame() override {}
    void FillRect(const platform::Rect& dst, platform::Color color) override {
        draws.push_back(Draw{"rect", dst, {}, color, 0, {}, {}, {}});
    }
    void DrawTexture(platform::TextureId texture, const platform::Rect& uv, const platform::Rect& dst,
                     platform::Color tint) override {
        draws.push_back(Draw{"texture", dst, uv, tint, texture, {}, {}, {}});
    }
    void DrawGeometry(platform::TextureId texture, std::span<const platform::Vertex> vertices,
                      std::span<const int> indices) override {
        Draw draw{"geometry", {}, {}, {}, texture, {}, {}, {}};
        // Expands the indices, repeating shared corners: 0 1 2 0 2 3 becomes six vertices, so each
        // triangle can be read as three in a row.
        for (int index : indices) {
            draw.vertices.push_back(vertices[static_cast<std::size_t>(index)]);
        }
        draws.push_back(std::move(draw));
    }
    void PushClip(const platform::Rect&) override {}
    void PopClip() override {}
    platform::Vec2 MeasureText(std::string_view text, const platform::TextStyle& style, float) override {
        // Bytes count, not characters: a three-byte euro sign at size 20 is 30 wide. The height
        // stays one line however long the text.
        return {static_cast<float>(text.size()) * style.size / 2.0f, style.size};
    }
    void DrawText(std::string_view text, const platform::TextStyle& style,
                  const platform::Rect& dst) override {
        draws.push_back(Draw{"text", dst, {}, style.color, 0, {}, std::string(text), style});
    }
    platform::TextureId LoadTexture(const std::string&) override { return 7; }
    platform::Vec2 TextureSize(platform::TextureId) override { return {64, 64}; }
    platform::SoundId LoadSound(const std::string& filePath) override {
        loadedSounds.push_back(filePath);
        // Taken after the push, so ids start at 1 and id n belongs to loadedSounds[n - 1]; loading
        // a path twice gives two ids.
        return static_cast<platform::SoundId>(loadedSounds.size());
    }
    platform::ChannelId PlaySound(platform::SoundId sound, bool loop, float volume) override {
        // Counted before the push: the first channel is 1. Clearing plays restarts the numbering,
        // and reused channels then overwrite their entries in volumes.
        const platform::ChannelId channel = static_cast<platform::ChannelId>(plays.size()) + 1;
        plays.push_back(Play{sound, loop, volume, channel});
        volumes[channel] = volume;
        return channel;
    }
    // The channel's last volume stays in volumes after the stop.
    void StopChannel(platform::ChannelId channel) override { stopped.push_back(channel); }
    void SetChannelVolume(platform::ChannelId channel, float volume) override { volumes[channel] = volume; }
    void SetScreenSleepAllowed(bool) override {}
    void SetTextInputActive(bool active) override { textInputActive = active; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string ClipboardText() override { return clipboard; }
    bool SaveScreenshot(const std::string&, std::string& error) override {
        error = "a recording backend keeps no pixels";
        return false;
    }

    // Returns copies in drawing order, which outlive the next frame's clearing; an unmatched kind
    // gives an empty list.
    std::vector<Draw> DrawsOf(const std::string& kind) const {
        std::vector<Draw> out;
        for (const Draw& draw : draws) {
            if (draw.kind == kind) {
                out.push_back(draw);
            }
        }
        return out;
    }
};
