#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brivane {

// What the checker reads: the tree (app/, platform/, host/ and bench/, with the CMakeLists.txt
// under app/ for the module declarations), the declared module graph (one line per module,
// "<module> <dep> <dep> ..."), the architecture doc with its "## Module graph" table, and the
// composition root that nothing may depend on.
struct LayeringInput {
    std::filesystem::path sourceRoot;
    std::filesystem::path graphFile;
    std::filesystem::path docFile;
    std::string rootModule;
};

// One broken rule. file is relative to the source root for sources, as given for the graph and
// the doc; line is 1-based, 0 when the fault has no line of its own (a folder, a missing row).
struct LayeringViolation {
    std::string file;
    int line = 0;
    std::string message;

    bool operator==(const LayeringViolation&) const = default;
};

struct LayeringResult {
    std::vector<LayeringViolation> violations;
    int modules = 0;  // declared modules
    int includes = 0; // includes that resolved into app/, host/ or bench/ and were checked
};

LayeringResult checkLayering(const LayeringInput& input);

} // namespace brivane
