// InputField: focus by press, typing with the character limit and UTF-8, editing keys, paste, end of edit.
#include "engine/InputField.h"

#include "RecordingBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Engine;
using engine::GameObject;
using engine::Input;
using engine::InputField;
using platform::InputEvent;

namespace {

// Drives an InputField inside a running Engine by injecting press, text and key events, running a
// frame, and then checking the text, the focus, the recorded draws and the listener calls. The
// field covers 300 x 50 units at the origin and takes five characters. Listeners added in SetUp
// append to three lists, so a test can check how often and in which order each event fired, not
// just the final text.
struct InputFieldFixture : ::testing::Test {
    RecordingBackend backend;
    // Config() runs while the members are still being built and takes the address of backend, so
    // backend must stay declared above engine; it then also outlives it.
    Engine engine{Config()};
    InputField* field = nullptr;
    std::vector<std::string> changes, ends, submits;

    engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.backend = &backend;
        config.fixedStep = 1.0 / 60.0;
        return config;
    }
    void SetUp() override {
        GameObject* object = GameObject::Create("Name");
        object->transform.Place({0, 0}, {0, 0}, {300, 50});
        field = object->AddComponent<InputField>();
        field->characterLimit = 5;
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        field->onSubmit.AddListener([this](const std::string& t) { submits.push_back(t); });
    }
    void Type(const std::string& text) {
        InputEvent event;
        event.kind = InputEvent::Kind::TextInput;
        event.text = text;
        Input::Inject(event);
    }
    void Key(int key) {
        InputEvent event;
        event.kind = InputEvent::Kind::KeyDown;
        event.key = key;
        Input::Inject(event);
    }
};

TEST_F(InputFieldFixture, PressFocusesAndTypingRespectsLimitUtf8AndControlCharacters) {
    // The text goes into the same frame as the press below it, so it is dropped only because
    // events are applied in the order they were injected.
    Type("ignored"); // not focused yet
    Input::InjectClick({10, 10});
    engine.RunFrame();
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(backend.textInputActive);

    Type("Zo\xC3\xA9"); // "Zoé"
    Type("\n\x01\xFF"); // a line feed, a control character and a stray byte: dropped
    Type("\xE2\x82\xAC"
         "xyz"); // "€xyz": only "€x" fits in 5 characters
    engine.RunFrame();
    EXPECT_EQ(field->text(), "Zo\xC3\xA9\xE2\x82\xAC"
                             "x");
    // Three text events give two changes: the one whose bytes were all dropped reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"Zo\xC3\xA9", "Zo\xC3\xA9\xE2\x82\xAC"
                                                               "x"}));

    // From "Zoé€x" with the caret at the end: x goes, then the euro sign, the caret steps before
    // the é, and Delete leaves "Zo".
    Key(platform::KeyBackspace);
    Key(platform::KeyBackspace); // removes the whole three-byte euro sign
    Key(platform::KeyLeft);
    Key(platform::KeyDelete); // the é after the caret
    engine.RunFrame();
    EXPECT_EQ(field->text(), "Zo");
    Key(platform::KeyEnter);
    engine.RunFrame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(backend.textInputActive);
    EXPECT_EQ(ends, std::vector<std::string>{"Zo"});
    EXPECT_EQ(submits, std::vector<std::string>{"Zo"}); // Return submits
}

// Ctrl+V: the backend's clipboard goes in at the caret as typed text would (limit, control characters);
// an unfocused field takes none of it.
TEST_F(InputFieldFixture, PasteInsertsTheClipboardAtTheCaretLikeTypedText) {
    backend.clipboard = "b\ncdefg";
    Key(platform::KeyPaste);
    engine.RunFrame();
    EXPECT_EQ(field->text(), "");
    Input::InjectClick({10, 10});
    engine.RunFrame();
    Type("az");
    Key(platform::KeyLeft);
    Key(platform::KeyPaste);
    engine.RunFrame();
    EXPECT_EQ(field->text(), "abcdz"); // the line feed dropped, cut to the limit of 5
    EXPECT_EQ(changes, (std::vector<std::string>{"az", "abcdz"}));
    Key(platform::KeyEnter); // the edit ends here, not in the engine's tear-down after the fixture's lists
    engine.RunFrame();
    EXPECT_EQ(ends, std::vector<std::string>{"abcdz"});
}

TEST_F(InputFieldFixture, EscapeRestoresTheTextAndAPressElsewhereEndsTheEdit) {
    field->SetText("Ann");
    // Keeps whatever SetText reported out of the list checked below.
    changes.clear();
    Input::InjectClick({10, 10});
    Type("ie");
    // Escape reports the restored text as a change of its own, and the edit ends with "Ann", not
    // "Annie".
    Key(platform::KeyEscape);
    engine.RunFrame();
    EXPECT_EQ(field->text(), "Ann");
    EXPECT_EQ(changes, (std::vector<std::string>{"Annie", "Ann"}));
    EXPECT_EQ(ends, std::vector<std::string>{"Ann"});

    Input::InjectClick({10, 10});
    Type("!");
    // Unlike Escape, a press outside keeps what was typed, so the edit ends with "Ann!".
    Input::InjectClick({400, 400}); // nothing there: focus goes
    engine.RunFrame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Ann", "Ann!"}));
    EXPECT_TRUE(submits.empty()); // Escape and a press elsewhere end the edit without submitting

    field->interactable = false;
    Input::InjectClick({10, 10});
    engine.RunFrame();
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldFixture, DrawsThePlaceholderWhileEmptyAndTheTextOtherwise) {
    field->placeholder = "Nickname";
    engine.RunFrame();
    ASSERT_EQ(backend.DrawsOf("text").size(), 1u);
    EXPECT_EQ(backend.DrawsOf("text")[0].text, "Nickname");
    field->SetText("Bo");
    engine.RunFrame();
    // Still one text draw: the typed text replaces the placeholder and is not drawn over it.
    ASSERT_EQ(backend.DrawsOf("text").size(), 1u);
    EXPECT_EQ(backend.DrawsOf("text")[0].text, "Bo");
}

} // namespace
