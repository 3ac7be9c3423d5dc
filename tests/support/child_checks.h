#pragma once
// Checks a test runs in a child process of its own, where it may mount file
// systems, change its user or fill a disk without touching the test process.
#include <functional>
#include <string>

namespace testhost {

// Runs `checks` in a forked child: the report it gives ("" when nothing went
// wrong), followed by the child's status when it did not end normally.
std::string inChild(const std::function<std::string()>& checks);

// Gives the calling (child) process a private mount namespace: "" when it
// has one, "mount: ..." when it cannot have one (tests are skipped then).
std::string privateMounts();

}  // namespace testhost
