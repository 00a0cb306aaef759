// FigurePose: the body picture of a player figure in the avatar's own look, in one pose at a time, and
// the two-frame run cycle. The figure's animation clips call it (AnimationClip::Call).
#pragma once

#include "engine/Component.h"
#include "engine/Sprite.h"

#include <array>
#include <string>
#include <string_view>

namespace engine {
class Image;
}

namespace Korvadel {

class FigurePose : public engine::Component {
public:
    enum class Pose { Default, Dumpster, GasStation, Expert, Pawn, Auction, Running };

    engine::Image* body = nullptr; // shows the pose
    float runFrameSeconds = 0.16f; // each run frame stays this long (about 6 a second)

    // Loads the pictures of one avatar's figure: figureSprites + "_default", "_running_0", ... (a
    // picture that is not there shows as the engine's placeholder). Keeps the current pose.
    void SetFigure(std::string_view figureSprites);
    // Shows a pose; Running starts the run cycle, any other pose stops it.
    void ShowPose(Pose pose);
    Pose pose() const { return _pose; }
    const std::string& figureSprites() const { return _figureSprites; }

protected:
    void Update(float dt) override;

private:
    static constexpr std::size_t RunFrame1 = 7; // the second run frame, after the six poses and Running
    void Apply();

    std::string _figureSprites;
    std::array<engine::Sprite, 8> _sprites{}; // by Pose, then the second run frame
    Pose _pose = Pose::Default;
    bool _secondRunFrame = false;
    float _runClock = 0.0f;
};

} // namespace Korvadel
