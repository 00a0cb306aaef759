// Animator: the trigger record, ids, which clip plays for triggers and booleans, pending triggers of
// an inactive animator, clip replacement and clip steps.
#include "engine/Animator.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::Engine;
using engine::GameObject;

namespace {

struct AnimatorFixture : ::testing::Test {
    Engine engine{Config()};
    GameObject* popup = nullptr;
    engine::CanvasGroup* group = nullptr;
    GameObject* cover = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> events;

    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.fixedStep = 1.0 / 60.0;
        return config;
    }
    void SetUp() override {
        popup = GameObject::Create("Popup");
        group = popup->AddComponent<engine::CanvasGroup>();
        cover = popup->AddChild("Cover");
        cover->SetActive(false);
        auto controller = std::make_shared<AnimatorController>();
        // The empty path means the animator's own object. The fade runs from 0 to 1, and the call
        // step follows it, so an entry in events proves that the clip reached its end.
        controller->Trigger("Show", AnimationClip().Fade("", 1.0f, 0.5f, 0.0f).Call([this](GameObject& g) {
            events.push_back("shown " + g.name());
        }));
        controller->Trigger("Exit", AnimationClip().Fade("", 0.0f, 0.25f));
        // The first clip plays on a change to true, the second on a change to false.
        controller->Bool("DumpActive", AnimationClip().Show("Cover"), AnimationClip().Hide("Cover"));
        animator = popup->AddComponent<Animator>();
        animator->controller = controller;
    }
};

TEST_F(AnimatorFixture, RecordsEveryTriggerInOrderByNameOrId) {
    static const int Exit = Animator::StringToHash("Exit");
    EXPECT_EQ(Animator::StringToHash("Exit"), Exit);
    EXPECT_NE(Animator::StringToHash("Show"), Exit);
    EXPECT_EQ(Animator::NameOfHash(Exit), "Exit");
    animator->SetTrigger("Show");
    animator->SetTrigger(Exit);
    animator->SetTrigger("NoItemsCategory"); // no clip: recorded and left set
    animator->SetTrigger(12345);             // an id never made from a name
    EXPECT_EQ(animator->triggerHistory(),
              (std::vector<std::string>{"Show", "Exit", "NoItemsCategory", "#12345"}));
    EXPECT_TRUE(animator->IsTriggerSet("NoItemsCategory"));
    // No frame has run yet: a trigger with a clip is used up inside SetTrigger itself.
    EXPECT_FALSE(animator->IsTriggerSet("Exit")); // used up by its clip
    animator->ResetTrigger("NoItemsCategory");
    EXPECT_FALSE(animator->IsTriggerSet("NoItemsCategory"));
    animator->ClearTriggerHistory();
    EXPECT_TRUE(animator->triggerHistory().empty());
}

TEST_F(AnimatorFixture, TriggerPlaysItsClipAndANewClipReplacesTheRunningOne) {
    animator->SetTrigger("Show");
    EXPECT_EQ(animator->currentClip(), "Show");
    // 15 of the fade's 30 frames, so alpha must lie strictly between its two ends.
    engine.RunFrames(15);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    animator->SetTrigger("Exit");
    engine.RunFrames(15);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(animator->isPlaying());
    // Long enough for the rest of the replaced fade and its call step to show up, had they still
    // been running.
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f); // the stopped fade-in never comes back
    EXPECT_TRUE(events.empty());         // nor does its call step after the fade

    animator->SetTrigger("Show");
    engine.RunFrames(30);
    EXPECT_EQ(events, std::vector<std::string>{"shown Popup"});
}

// The destroy is due after 30 frames and the Exit clip needs 15. At frame 20 the fade is done and
// the popup still lives; at frame 35 it is gone, and only the Ref is asked about it from then on.
TEST_F(AnimatorFixture, ExitClipPlaysThroughTheDelayOfADestroy) {
    engine::Ref<GameObject> ref(popup);
    engine::Destroy(popup, 0.5f);
    animator->SetTrigger("Exit");
    engine.RunFrames(20);
    ASSERT_TRUE(ref.Alive());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    engine.RunFrames(15);
    EXPECT_FALSE(ref.Alive());
}

TEST_F(AnimatorFixture, TriggersOfAnInactiveAnimatorWaitForItsActivation) {
    popup->SetActive(false);
    animator->SetTrigger("Show");
    // 40 frames outlast the whole clip, so an unchanged alpha shows that it did not run while
    // inactive.
    engine.RunFrames(40);
    EXPECT_TRUE(animator->IsTriggerSet("Show"));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f); // untouched
    popup->SetActive(true);
    // Activation itself uses up the waiting trigger, before the next frame.
    EXPECT_FALSE(animator->IsTriggerSet("Show"));
    engine.RunFrame();
    EXPECT_LT(group->alpha, 0.1f); // the fade-in began from 0
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(AnimatorFixture, BoolClipsPlayOnlyWhenTheValueChanges) {
    EXPECT_FALSE(animator->GetBool("DumpActive"));
    animator->SetBool("DumpActive", true);
    engine.RunFrame();
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_EQ(animator->currentClip(), "DumpActive=true");
    // Hidden by hand, so that a Show clip played again by the repeated true would be seen. The
    // same trick is used the other way round below, before the change to false.
    cover->SetActive(false);
    animator->SetBool("DumpActive", true); // unchanged: no clip
    engine.RunFrame();
    EXPECT_FALSE(cover->activeSelf());
    cover->SetActive(true);
    animator->SetBool(Animator::StringToHash("DumpActive"), false);
    engine.RunFrame();
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_FALSE(animator->GetBool("DumpActive"));
}

TEST_F(AnimatorFixture, ClipStepsOnMissingTargetsAreLoggedAndTheRestPlays) {
    engine::LogCapture log;
    auto controller = std::make_shared<AnimatorController>();
    // Join starts the move together with the pop. Run one after the other, the cover would not
    // have moved yet at frame 15, when the pop is only halfway through its 30 frames.
    controller->Trigger("Pop", AnimationClip()
                                   .Show("Missing")
                                   .ScalePop("", 1.5f, 0.5f)
                                   .Join()
                                   .Move("Cover", {0, 40}, 0.25f)
                                   .Fade("Cover", 0.5f, 0.1f)); // Cover has nothing to fade
    animator->controller = controller;
    animator->SetTrigger("Pop");
    engine.RunFrames(15);
    // Halfway the pop is at its peak of 1.5; by frame 30 the scale is back at 1.
    EXPECT_NEAR(popup->transform.localScale.x, 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(cover->transform.anchoredPosition.y, 40.0f);
    engine.RunFrames(15);
    EXPECT_FLOAT_EQ(popup->transform.localScale.x, 1.0f);
    EXPECT_TRUE(log.Contains("no object \"Missing\" under \"Popup\""));
    EXPECT_TRUE(log.Contains("\"Cover\" has no canvas group, image or label to fade"));
}

} // namespace
