#pragma once

#include <functional>

namespace brivane::testing {

// Runs `call` on a thread of its own while another thread is in the middle of loading a library,
// with the dynamic loader's lock held as during the app library's load at start, and answers
// whether the call returned before the load was let go (it is let go after a few seconds).
bool returnsDuringALoad(const std::function<void()>& call);

} // namespace brivane::testing
