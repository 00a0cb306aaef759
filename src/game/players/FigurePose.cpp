// FigurePose: pose pictures and the run cycle.
#include "game/players/FigurePose.h"

#include "engine/Image.h"
#include "engine/Resources.h"

namespace Korvadel {

void FigurePose::SetFigure(std::string_view figureSprites) {
    if (figureSprites == _figureSprites) {
        return;
    }
    _figureSprites = std::string(figureSprites);
    static constexpr std::array<std::string_view, 8> suffixes = {
        "_default", "_dumpster", "_gas_station", "_expert", "_pawn", "_auction", "_running_0", "_running_1"};
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        _sprites[i] = engine::Resources::LoadSprite(_figureSprites + std::string(suffixes[i]));
    }
    Apply();
}

void FigurePose::ShowPose(Pose pose) {
    _pose = pose;
    _secondRunFrame = false;
    _runClock = 0.0f;
    Apply();
}

void FigurePose::Apply() {
    if (body == nullptr || _figureSprites.empty()) {
        return;
    }
    const std::size_t index =
        _pose == Pose::Running && _secondRunFrame ? RunFrame1 : static_cast<std::size_t>(_pose);
    // Copy-assigning into the image's sprite reuses its path's storage: the pose paths of one figure
    // are of similar length, so the run cycle allocates nothing once it has run a frame or two.
    body->sprite = _sprites[index];
}

void FigurePose::Update(float dt) {
    if (_pose != Pose::Running) {
        return;
    }
    _runClock += dt;
    if (_runClock >= runFrameSeconds) {
        _runClock -= runFrameSeconds;
        if (_runClock > runFrameSeconds) {
            _runClock = 0.0f; // a long frame: do not flicker through the missed swaps
        }
        _secondRunFrame = !_secondRunFrame;
        Apply();
    }
}

} // namespace Korvadel
