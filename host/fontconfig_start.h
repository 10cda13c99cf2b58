#pragma once

// Fontconfig reads its configuration and the system's fonts, several milliseconds, the first time
// anyone asks it anything, and the first screen's text waits for that reading. The executable
// starts it on a thread of its own before anything else of the process runs: from the program's
// pre-initialisation, ahead of the libraries' initialisers and main(). Fontconfig and the
// libraries it calls have nothing to initialise. Sanitizer builds, whose runtime sets itself up
// in those initialisers, start it at the top of main() instead.
//
// Nobody else may ask fontconfig anything before waitUntilRead() returns: fontconfig would read
// everything a second time for that caller and keep one of the two readings.

namespace brivane::fontconfig_start {

// Starts the reading where the pre-initialisation did not; at once when it did.
void ensureStarted();

// Returns once the reading is done (started here if it was not).
void waitUntilRead();

} // namespace brivane::fontconfig_start
