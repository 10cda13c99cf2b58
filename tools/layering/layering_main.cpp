// brivane_layering_check: fails the build when an include crosses a module boundary the
// module graph does not allow, or when the graph and the architecture doc disagree.

#include "tools/layering/layering_check.h"

#include <iostream>
#include <map>
#include <string>

// Exit status carries the outcome: 0 when nothing is broken, 1 when violations were printed, 2
// when the command line is unusable and nothing was checked.
int main(int argc, char** argv)
{
    std::map<std::string, std::string> options{{"--root", ""}, {"--graph", ""}, {"--doc", ""}, {"--root-module", ""}};
    bool usable = true;
    // Arguments are read in pairs, so an unknown name or a last option without its value ends the
    // loop. A repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const auto option = options.find(argv[i]);
        if (option == options.end() || i + 1 >= argc) {
            usable = false;
            break;
        }
        option->second = argv[i + 1];
    }
    // An option left out still holds its initial empty string, so it is refused just like one
    // passed as an empty value.
    for (const auto& [name, value] : options) {
        usable = usable && !value.empty();
    }
    if (!usable) {
        std::cerr << "usage: " << argv[0] << " --root DIR --graph FILE --doc FILE --root-module NAME\n";
        return 2;
    }

    const auto result = brivane::checkLayering({.sourceRoot = options["--root"],
                                                .graphFile = options["--graph"],
                                                .docFile = options["--doc"],
                                                .rootModule = options["--root-module"]});
    for (const auto& violation : result.violations) {
        std::cout << violation.file;
        if (violation.line > 0) {
            std::cout << ':' << violation.line;
        }
        std::cout << ": " << violation.message << '\n';
    }
    if (!result.violations.empty()) {
        return 1;
    }
    std::cout << "layering: " << result.modules << " modules, " << result.includes
              << " includes checked, no violations\n";
    return 0;
}
