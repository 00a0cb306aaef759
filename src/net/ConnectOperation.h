// A connection attempt the caller polls until it has finished (a WaitUntil predicate for the game).
#pragma once

#include <string>

namespace net {

// Progresses only inside Client::Recv(), on the caller's thread.
class ConnectOperation {
public:
    bool Done() const { return _state == State::Done; }     // the socket is open
    bool Failed() const { return _state == State::Failed; } // it will never open; see Error()
    bool Finished() const { return _state != State::Pending; }
    const std::string& Error() const { return _error; }

    // Used by the client and room that own the operation.
    void Complete() {
        if (_state == State::Pending) {
            _state = State::Done;
        }
    }
    void Fail(std::string error) {
        if (_state == State::Pending) {
            _state = State::Failed;
            _error = std::move(error);
        }
    }

private:
    enum class State { Pending, Done, Failed };
    State _state = State::Pending;
    std::string _error;
};

} // namespace net
