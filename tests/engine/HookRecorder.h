// A component that writes every lifecycle hook it receives into a shared journal, for the engine tests.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <stdexcept>
#include <string>
#include <vector>

struct Journal {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

class HookRecorder : public engine::Component {
public:
    HookRecorder(Journal& journal, std::string tag) : _journal(journal), _tag(std::move(tag)) {}
    bool throwInUpdate = false;
    bool quietFrames = false; // leave Start and Update out of the journal
    int updates = 0;

protected:
    void Awake() override { _journal.Add(_tag + ".Awake"); }
    void OnEnable() override { _journal.Add(_tag + ".OnEnable"); }
    void Start() override {
        if (!quietFrames) {
            _journal.Add(_tag + ".Start");
        }
    }
    void Update(float) override {
        ++updates;
        if (!quietFrames) {
            _journal.Add(_tag + ".Update");
        }
        if (throwInUpdate) {
            throw std::runtime_error("update failed");
        }
    }
    void OnDisable() override { _journal.Add(_tag + ".OnDisable"); }
    void OnDestroy() override { _journal.Add(_tag + ".OnDestroy"); }

private:
    Journal& _journal;
    std::string _tag;
};

// Journal entries as one string, for readable failure messages.
inline std::string Joined(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) {
        out += (out.empty() ? "" : " ") + entry;
    }
    return out;
}
