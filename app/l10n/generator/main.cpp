// brivane_l10n_gen: checks the text catalogue's data files and writes its C++ classes.
//   brivane_l10n_gen <texts folder> <output folder> <stamp file> <language>...
//   brivane_l10n_gen --check <texts folder> <language>...
// Any problem is printed, one per line, and fails the run (and so the build).

#include "app/l10n/generator/catalogue.h"
#include "app/l10n/generator/code_writer.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace brivane::l10n::gen;
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool checkOnly = !args.empty() && args[0] == "--check";
    const std::size_t fixed = checkOnly ? 2 : 3;
    if (args.size() <= fixed) {
        std::cerr << "usage: brivane_l10n_gen <texts folder> <output folder> <stamp file> <language>...\n"
                     "       brivane_l10n_gen --check <texts folder> <language>...\n";
        return 2;
    }
    const std::vector<std::string> languages(args.begin() + static_cast<long>(fixed), args.end());
    const CatalogueLoad load = loadCatalogue(args[checkOnly ? 1 : 0], languages);
    for (const CatalogueProblem& problem : load.problems)
        std::cerr << "l10n: " << problem.describe() << "\n";
    if (!load.ok()) {
        std::cerr << "l10n: " << load.problems.size() << " problem(s) in the text catalogue\n";
        return 1;
    }
    if (checkOnly)
        return 0;
    try {
        writeCatalogueCode(load.catalogue, args[1]);
        std::ofstream(args[2], std::ios::trunc) << "ok\n";
    } catch (const std::exception& e) {
        std::cerr << "l10n: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
