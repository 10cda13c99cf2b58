#pragma once

namespace brivane {

// Binds every call a lazily bound library makes through its procedure linkage table now, each to
// the definition the dynamic loader would bind it to at its first call: the library's own scope
// first (as `dlsym` on `handle` searches it), then the process's. The loader binds such a call
// on the calling thread when it first runs, about a microsecond each, which for the app's library
// is a millisecond of the GUI thread's first screen; done on a worker instead, while that thread
// builds the screen, a call that runs first is bound by the loader as before, to the same
// definition. Answers how many calls it bound. Only for the 64-bit x86 layout; elsewhere, and
// for a library without such a table, it binds nothing.
int bindCallsAhead(void* handle);

} // namespace brivane
