// ScaleOut: the reference server scaled out the framework's way, for end-to-end tests: Redis as the
// shared presence, server processes started with --presence, and @colyseus/proxy in front of them.
#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace Korvadel::Testing {

// A loopback port free at the time of the call.
int FreePort();
// True when redis-server can be run (the tests that need it skip otherwise).
bool HaveRedis();
// redis-server on `port` of the loopback, without persistence; nullptr when it did not get ready.
std::unique_ptr<ChildProcess> StartRedis(int port);
// @colyseus/proxy in front of the servers registered in Redis, on `port`; nullptr unless it routes a
// plain request to a game server (404) within 20 s.
std::unique_ptr<ChildProcess> StartProxy(int port, const std::string& presence);

} // namespace Korvadel::Testing
