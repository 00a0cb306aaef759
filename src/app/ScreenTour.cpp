// ScreenTour: telling screens apart and saving the new ones.
#include "app/ScreenTour.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Popup.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/Backend.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace app {

namespace {

// Turns every character other than a letter, a digit, '-' or '_' into one underscore, so an object
// name cannot add a folder to the path: "Win/Big 1" becomes "Win_Big_1". Different keys may end up
// as the same text; the number put in front keeps their files apart.
std::string FileSafe(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ? c : '_';
    }
    return out;
}

} // namespace

ScreenTour::ScreenTour(std::string directory, float settleSeconds)
    : _directory(std::move(directory)), _settleSeconds(settleSeconds) {}

// Joins the non-empty parts with dashes, so scene "GameScene" without a popup in phase "DECISION"
// gives "GameScene-DECISION".
std::string ScreenTour::CurrentScreen(const std::string& phase) {
    std::string scene;
    const std::vector<engine::Scene*> scenes = engine::SceneManager::LoadedScenes();
    if (!scenes.empty()) {
        scene = scenes.back()->name(); // the last loaded is drawn over the others
    }
    std::string popup;
    for (engine::Popup* candidate : engine::FindObjectsOfType<engine::Popup>()) {
        const auto* group = candidate->gameObject()->GetComponent<engine::CanvasGroup>();
        const bool faded = candidate->fade() <= 0.01f || (group != nullptr && group->alpha <= 0.01f);
        if (candidate->enabled() && !faded) {
            popup = candidate->gameObject()->name(); // later ones are on top; one faded out is gone
        }
    }
    std::string key = scene;
    // The cast gives both pointers one type, which the braced list needs because `popup` is not
    // const and `phase` is.
    for (const std::string* part : {static_cast<const std::string*>(&popup), &phase}) {
        if (!part->empty()) {
            key += "-" + *part;
        }
    }
    return key;
}

void ScreenTour::AfterFrame(engine::Engine& engine, platform::Backend& backend, const std::string& phase) {
    const std::string key = CurrentScreen(phase);
    // Every change of key restarts the settle time, so a screen that is only passed through is
    // logged but not saved.
    if (key != _pending) {
        _pending = key;
        _pendingSince = engine.time();
        engine::Log::Info("Screen: {0}", key);
        return;
    }
    if (engine.time() - _pendingSince < _settleSeconds || _seen.count(key) != 0) {
        return;
    }
    // Marked before the save is tried; otherwise a failing save would be repeated on each later
    // frame.
    _seen.insert(key);
    std::error_code ignored;
    std::filesystem::create_directories(_directory, ignored);
    char number[16];
    // The count grows only after a successful save, so a failed one leaves no gap in the numbers.
    std::snprintf(number, sizeof number, "%02d", _count + 1);
    const std::string path = _directory + "/" + number + "-" + FileSafe(key) + ".png";
    backend.SetRasterEnabled(true);
    engine.Redraw();
    backend.SetRasterEnabled(!backend.IsHeadless());
    std::string error;
    if (!backend.SaveScreenshot(path, error)) {
        engine::Log::Error("Screen not saved: {0}", error);
        return;
    }
    ++_count;
    engine::Log::Info("Screen saved: {0}", path);
}

} // namespace app
