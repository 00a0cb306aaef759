// CanvasGroup: what the group passes down to its subtree.
#include "engine/CanvasGroup.h"

#include <algorithm>

namespace engine {

void CanvasGroup::Enter(RenderContext& context) {
    context.alpha *= std::clamp(alpha, 0.0f, 1.0f);
    context.interactable = context.interactable && interactable;
    context.blocksRaycasts = context.blocksRaycasts && blocksRaycasts;
}

} // namespace engine
