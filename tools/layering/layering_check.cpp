/*
 * Checks that the includes of a source tree obey a declared module graph, and that a table in a
 * document shows the same graph. checkLayering reads the graph first, because the include and
 * document checks measure against it, then looks at the graph itself, the CMake declarations, the
 * sources and the document. The steps append to one shared list and carry on after a violation; an
 * unreadable graph file ends the run at once. Sources are read line by line as text, without a
 * preprocessor, so an include under a false #if counts too.
 */
#include "tools/layering/layering_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace brivane {
namespace {

namespace fs = std::filesystem;

// One line of the graph file: the modules it names as dependencies, in their written order, and
// its line number counted from 1 for reports.
struct ModuleDecl {
    std::vector<std::string> deps;
    int line = 0;
};
using Graph = std::map<std::string, ModuleDecl>;
using Violations = std::vector<LayeringViolation>;

// Strips the carriage return too, so text from a file with Windows line ends compares equal. Blank
// input returns early, since substr would throw on a start of npos.
std::string trim(std::string_view s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1));
}

// An empty optional means the file could not be opened; an empty file gives an empty list. Callers
// rely on the difference to report an unreadable graph or document.
std::optional<std::vector<std::string>> readLines(const fs::path& path)
{
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : std::string(separator)) + part;
    }
    return out;
}

// The first word of a line is the module and the rest are its dependencies: "a b c" declares a,
// which may use b and c. Blank lines are skipped but still counted, so reported numbers match the
// file.
Graph readGraph(const std::vector<std::string>& lines, const std::string& file, Violations& out)
{
    Graph graph;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string name;
        if (!(words >> name)) {
            continue;
        }
        const int line = static_cast<int>(i) + 1;
        // The first declaration wins: a repeated one is reported and its dependencies are dropped,
        // not merged.
        if (graph.contains(name)) {
            out.push_back({file, line, "module " + name + " is declared twice"});
            continue;
        }
        ModuleDecl decl{.deps = {}, .line = line};
        for (std::string dep; words >> dep;) {
            if (std::ranges::find(decl.deps, dep) != decl.deps.end()) {
                out.push_back({file, line, "module " + name + " lists " + dep + " more than once in its DEPS"});
                continue;
            }
            decl.deps.push_back(dep);
        }
        graph.emplace(name, std::move(decl));
    }
    return graph;
}

// Reports bad edges first, then cycles. The root module is tested before the lookup, so depending
// on it is an error whether or not it is declared.
void checkGraph(const Graph& graph, const std::string& rootModule, const std::string& file, Violations& out)
{
    for (const auto& [name, decl] : graph) {
        for (const auto& dep : decl.deps) {
            if (dep == rootModule) {
                out.push_back(
                    {file, decl.line, "module " + name + " may not depend on the composition root " + rootModule});
            } else if (!graph.contains(dep)) {
                out.push_back(
                    {file, decl.line, "module " + name + " lists " + dep + ", which is not a declared module"});
            }
        }
    }

    // Depth-first search; every edge back onto the stack closes a cycle, named from its
    // smallest module so the report does not depend on where the search entered it.
    enum class Mark { New, OnStack, Done };
    // marks[name] creates a missing entry with value zero, which is New because New comes first in
    // the enum. Reordering the enum would make unvisited modules look visited.
    std::map<std::string, Mark> marks;
    std::vector<std::string> stack;
    // A std::function, because the lambda has to call itself by name through the captured
    // reference.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        marks[name] = Mark::OnStack;
        stack.push_back(name);
        for (const auto& dep : graph.at(name).deps) {
            // Already reported above as undeclared; graph.at would throw on it in the recursive
            // call.
            if (!graph.contains(dep)) {
                continue;
            }
            // The stack from dep to its top is the cycle. With the stack a, c, b and an edge from
            // b to c, the slice is c, b; rotated to its smallest name it prints as "b -> c -> b".
            // A module that lists itself gives "a -> a".
            if (marks[dep] == Mark::OnStack) {
                std::vector<std::string> cycle(std::ranges::find(stack, dep), stack.end());
                std::ranges::rotate(cycle, std::ranges::min_element(cycle));
                out.push_back({file, graph.at(cycle.front()).line,
                               "dependency cycle: " + join(cycle, " -> ") + " -> " + cycle.front()});
            } else if (marks[dep] == Mark::New) {
                visit(dep);
            }
        }
        stack.pop_back();
        // Done differs from OnStack so that a module reached along two separate paths is neither
        // searched again nor taken for a cycle.
        marks[name] = Mark::Done;
    };
    for (const auto& [name, decl] : graph) {
        if (marks[name] == Mark::New) {
            visit(name);
        }
    }
}

// A missing folder gives an empty list, not an error. The error_code overloads keep the file
// system calls from throwing, and a failed step ends the walk with the files found so far.
std::vector<fs::path> sourcesUnder(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        return files;
    }
    for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const auto extension = it->path().extension();
        if (it->is_regular_file(error) && (extension == ".h" || extension == ".cpp" || extension == ".inl")) {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::ranges::sort(files);
    return files;
}

struct SpelledInclude {
    std::string name;
    bool angled = false; // <...> rather than "..."
};

// The spelled name of an #include "..." or #include <...> directive, if the line is one.
std::optional<SpelledInclude> spelledInclude(std::string_view line)
{
    auto at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') {
        return std::nullopt;
    }
    // Blanks may stand between the # and the word, as in "#  include", and none are needed before
    // the opening quote or bracket.
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos || line.substr(at, 7) != "include") {
        return std::nullopt;
    }
    // Only the first seven letters were compared, so "include_next" gets this far; its underscore
    // is then neither a quote nor a bracket, and the line is refused.
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) {
        return std::nullopt;
    }
    const bool angled = line[at] == '<';
    const auto end = line.find(angled ? '>' : '"', at + 1);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return SpelledInclude{std::string(line.substr(at + 1, end - at - 1)), angled};
}

// The top folders of the tree that the checker holds to rules; the source root is on the
// include path, so a name starting with one of them means that folder, in either spelling.
constexpr std::string_view kTreeFolders[] = {"app/", "platform/", "host/", "bench/"};

// The included file relative to the root, when it lies in the tree. Names from a top folder
// are taken as spelled; other quoted names count only when they name a file that exists beside
// the includer (generated files such as .moc do not, and cannot belong to another module).
// Other angle-bracket names are system and library headers.
std::optional<fs::path> resolveInclude(const fs::path& root, const fs::path& includerDir, const SpelledInclude& spelled)
{
    // Normalising resolves detours before the module is read off: "app/a/../b/x.h" becomes
    // "app/b/x.h" and counts as module b. The file need not exist on this path.
    for (const auto folder : kTreeFolders) {
        if (spelled.name.starts_with(folder)) {
            return fs::path(spelled.name).lexically_normal();
        }
    }
    if (spelled.angled) {
        return std::nullopt;
    }
    // From a file in app/a, "../b/x.h" resolves to app/b/x.h under the root, so a relative
    // spelling is held to the same rules as the full one.
    const auto resolved = (includerDir / spelled.name).lexically_normal();
    std::error_code error;
    if (!fs::is_regular_file(resolved, error)) {
        return std::nullopt;
    }
    const auto relative = resolved.lexically_relative(root);
    // A leading ".." means the file lies outside the source root, where no rule applies.
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative;
}

std::string topFolderOf(const fs::path& relative)
{
    return relative.begin() == relative.end() ? std::string() : relative.begin()->string();
}

// Test code: a file under a tests/ folder.
bool isTestCode(const fs::path& relative)
{
    // Only folders are searched: app/a/tests/x.cpp is test code, app/a/tests.cpp is not.
    const auto folder = relative.parent_path();
    return std::find(folder.begin(), folder.end(), fs::path("tests")) != folder.end();
}

// The module of a root-relative path: "app/<module>/...", never a file directly in app/.
std::optional<std::string> moduleOf(const fs::path& relative)
{
    // The order of the tests matters, since part is advanced inside the condition and must not be
    // read at the end. "app/a/x.h" gives a; "app/x.h" has nothing after its second part and gives
    // none.
    auto part = relative.begin();
    if (part == relative.end() || *part != "app" || ++part == relative.end()) {
        return std::nullopt;
    }
    const auto module = part->string();
    if (++part == relative.end()) {
        return std::nullopt;
    }
    return module;
}

// True when a folder below the module is named internal, at whatever depth: app/a/internal/x.h and
// app/a/b/internal/x.h both match. The search starts after the first two parts, so a module that
// is itself called internal stays public. The length test comes first because std::next must not
// step past the end.
bool isInternal(const fs::path& relative)
{
    const auto folder = relative.parent_path();
    return std::distance(folder.begin(), folder.end()) > 2 &&
        std::find(std::next(folder.begin(), 2), folder.end(), fs::path("internal")) != folder.end();
}

// Each module names its DEPS once: brivane_module takes the keyword more than once without
// complaint (it joins the lists), and a module's list split over several lines of DEPS hides what
// it uses. Reads every CMakeLists.txt under app/, comments left out.
void checkModuleDeclarations(const fs::path& root, Violations& out)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root / "app", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == "CMakeLists.txt" && it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::ranges::sort(files);
    for (const auto& path : files) {
        const auto file = path.lexically_relative(root).generic_string();
        const auto lines = readLines(path).value_or(std::vector<std::string>{});
        // Lives outside the line loop because a brivane_module call may run over several lines;
        // depsKeywords is reset at each new call instead.
        bool inModule = false;
        int depsKeywords = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view text(lines[i]);
            text = text.substr(0, text.find('#'));
            // Scans the line as a small state machine: outside a call it looks for the next
            // opening, inside it takes one word at a time. Each branch either moves at forward or
            // leaves the line, so several calls on one line are handled and the loop ends.
            for (size_t at = 0; at < text.size();) {
                if (!inModule) {
                    const auto call = text.find("brivane_module(", at);
                    if (call == std::string_view::npos) {
                        break;
                    }
                    // Skips a longer command name that merely ends in the same text, such as
                    // my_brivane_module, by looking at the character before it.
                    const bool partOfAName = call > 0 &&
                        (std::isalnum(static_cast<unsigned char>(text[call - 1])) != 0 || text[call - 1] == '_');
                    if (partOfAName) {
                        at = call + 1;
                        continue;
                    }
                    inModule = true;
                    depsKeywords = 0;
                    at = call + std::string_view("brivane_module(").size();
                    continue;
                }
                const auto begin = text.find_first_not_of(" \t\r", at);
                if (begin == std::string_view::npos) {
                    break;
                }
                if (text[begin] == ')') {
                    inModule = false;
                    at = begin + 1;
                    continue;
                }
                // A closing parenthesis also ends a word, so "DEPS)" yields DEPS and leaves the
                // parenthesis for the next pass to close the call.
                const auto end = std::min(text.find_first_of(" \t\r)", begin), text.size());
                // The counter rises only when the word is DEPS, and the test for exactly 2 gives
                // one report per call even if the keyword comes a third time.
                if (text.substr(begin, end - begin) == "DEPS" && ++depsKeywords == 2) {
                    out.push_back({file, static_cast<int>(i) + 1,
                                   "brivane_module names DEPS more than once: list the module's DEPS once"});
                }
                at = end;
            }
        }
    }
}

// Expects a trimmed row that starts with a bar, as checkDoc passes it; removing the prefix of an
// empty string would be undefined. "| a | b, c |" gives the cells "a" and "b, c".
std::vector<std::string> tableCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string_view rest(row);
    rest.remove_prefix(1); // the leading '|'
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        cells.push_back(trim(rest.substr(0, bar)));
        if (bar == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(bar + 1);
    }
    // An empty last cell is dropped, so "| a | |" yields one cell; checkDoc therefore tests the
    // count before it reads the second.
    if (!cells.empty() && cells.back().empty()) {
        cells.pop_back();
    }
    return cells;
}

// Table names may be written with or without backticks. The length test keeps a lone backtick from
// being taken for both ends of a pair.
std::string unquoteName(const std::string& cell)
{
    auto name = trim(cell);
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`') {
        name = trim(std::string_view(name).substr(1, name.size() - 2));
    }
    return name;
}

// Reads the first matching table of the section into rows, then compares rows and graph in both
// directions. Violations in a row carry that row's line; those with no row to point at carry the
// heading's line, or 0 when the heading is absent.
void checkDoc(const std::vector<std::string>& lines, const std::string& file, const Graph& graph, Violations& out)
{
    const auto heading =
        std::ranges::find_if(lines, [](const std::string& line) { return trim(line) == "## Module graph"; });
    if (heading == lines.end()) {
        out.push_back({file, 0, "no \"## Module graph\" section"});
        return;
    }
    const int headingLine = static_cast<int>(heading - lines.begin()) + 1;

    struct Row {
        std::set<std::string> deps;
        int line;
    };
    std::map<std::string, Row> rows;
    bool inTable = false;
    for (auto it = std::next(heading); it != lines.end(); ++it) {
        const auto text = trim(*it);
        const int line = static_cast<int>(it - lines.begin()) + 1;
        // A heading of the same or a higher level ends the section; "### " does not, so the table
        // may stand under a subheading.
        if (text.starts_with("# ") || text.starts_with("## ")) {
            break;
        }
        if (!text.starts_with('|')) {
            // Prose before the table is passed over, but the first line after it that is not a row
            // ends the reading, so later tables in the section are ignored.
            if (inTable) {
                break;
            }
            continue;
        }
        const auto cells = tableCells(text);
        if (!inTable) {
            // The header must match exactly. Rows of another table fail the comparison and are
            // skipped until the right header comes.
            inTable = cells == std::vector<std::string>{"module", "may use"};
            continue;
        }
        if (text.find_first_not_of("|-: ") == std::string::npos) {
            continue; // the separator row
        }
        const auto name = cells.empty() ? std::string() : unquoteName(cells[0]);
        if (rows.contains(name)) {
            out.push_back({file, line, "the module graph table lists " + name + " twice"});
            continue;
        }
        Row row{.deps = {}, .line = line};
        const auto uses = cells.size() > 1 ? cells[1] : std::string();
        // A dash stands for no dependencies; an empty or absent cell has the same effect.
        if (uses != "—" && uses != "-") {
            std::istringstream items(uses);
            for (std::string item; std::getline(items, item, ',');) {
                // Empty items are skipped, so a trailing comma adds no nameless dependency.
                if (auto dep = unquoteName(item); !dep.empty()) {
                    row.deps.insert(dep);
                }
            }
        }
        rows.emplace(name, std::move(row));
    }
    // Without this return, each declared module would also be reported as not listed, burying the
    // real cause.
    if (!inTable) {
        out.push_back({file, headingLine, "the module graph section has no | module | may use | table"});
        return;
    }

    for (const auto& [name, row] : rows) {
        const auto declared = graph.find(name);
        if (declared == graph.end()) {
            out.push_back(
                {file, row.line, "the module graph table lists " + name + ", which is not a declared module"});
            continue;
        }
        // Sets make the comparison independent of order: the document may list a module's
        // dependencies in another sequence than the graph file.
        const std::set<std::string> deps(declared->second.deps.begin(), declared->second.deps.end());
        for (const auto& dep : deps) {
            if (!row.deps.contains(dep)) {
                out.push_back({file, row.line, "the row of " + name + " lacks " + dep + ", which is in its DEPS"});
            }
        }
        for (const auto& dep : row.deps) {
            if (!deps.contains(dep)) {
                out.push_back({file, row.line, "the row of " + name + " lists " + dep + ", which is not in its DEPS"});
            }
        }
    }
    // The opposite direction: modules that are declared but have no row.
    for (const auto& [name, decl] : graph) {
        if (!rows.contains(name)) {
            out.push_back({file, headingLine, "the module graph table does not list " + name});
        }
    }
}

} // namespace

LayeringResult checkLayering(const LayeringInput& input)
{
    LayeringResult result;
    auto& out = result.violations;
    const auto graphFile = input.graphFile.string();
    const auto graphLines = readLines(input.graphFile);
    if (!graphLines) {
        out.push_back({graphFile, 0, "cannot read the module graph"});
        return result;
    }
    const auto graph = readGraph(*graphLines, graphFile, out);
    // A module declared twice counts once, as readGraph keeps its first declaration.
    result.modules = static_cast<int>(graph.size());
    checkGraph(graph, input.rootModule, graphFile, out);

    // An absolute, normalised root lets the lexical path functions compare it with the paths
    // walked below it and with resolved includes, without asking the file system.
    auto root = fs::absolute(input.sourceRoot).lexically_normal();
    if (root.filename().empty()) {
        root = root.parent_path(); // "dir/" normalises with an empty last part
    }
    // Applies the rules to the sources of one top folder. The folder decides the rule: app modules
    // answer to their DEPS, platform code may use no app module, host code may do so only in its
    // tests, and bench code may use app modules outside their internal folders.
    const auto checkSources = [&](const std::string& folder) {
        std::set<std::string> undeclared;
        for (const auto& path : sourcesUnder(root / folder)) {
            const auto relative = path.lexically_relative(root);
            const auto file = relative.generic_string();
            std::optional<std::string> from; // the module of a file in app/
            if (folder == "app") {
                from = moduleOf(relative);
                if (!from) {
                    continue; // a file directly in app/ belongs to no module
                }
            }
            // Outside app/ this is the end iterator, which later switches off the DEPS rule for
            // host tests and bench code; they still reach the test for internal headers.
            const auto declared = from ? graph.find(*from) : graph.end();
            if (from && declared == graph.end()) {
                undeclared.insert(*from);
            }
            const bool test = isTestCode(relative);
            const auto who = from          ? "app/" + *from
                : folder == "platform"     ? std::string("platform code")
                : folder == "host" && test ? std::string("host tests")
                : folder == "host"         ? std::string("host code")
                                           : std::string("bench code");
            // A file that cannot be opened counts as empty here and adds no violation.
            const auto lines = readLines(path).value_or(std::vector<std::string>{});
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto spelled = spelledInclude(lines[i]);
                const auto target = spelled ? resolveInclude(root, path.parent_path(), *spelled) : std::nullopt;
                if (!target) {
                    continue;
                }
                const int line = static_cast<int>(i) + 1;
                const auto targetName = target->generic_string();
                const auto top = topFolderOf(*target);
                // These targets are settled here, as they have no module to look up. What stays
                // allowed is host including host, host tests including bench, and bench including
                // either.
                if (top == "host" || top == "bench") {
                    ++result.includes;
                    // The app and the platform stand below the executable and its benchmarks;
                    // the host's own code does not build on the benchmarks either.
                    if (folder == "app" || folder == "platform" || (folder == "host" && !test && top == "bench")) {
                        out.push_back({file, line, who + " may not include " + targetName});
                    }
                    continue;
                }
                // Empty for platform headers and for files directly in app/. Includes of those are
                // neither restricted nor counted in result.includes.
                const auto to = moduleOf(*target);
                if (!to) {
                    continue;
                }
                ++result.includes;
                if (folder == "platform") {
                    out.push_back({file, line, "platform code may not include " + targetName});
                    continue;
                }
                // The host loads the app through the engine; only its tests drive app code
                // directly. Code the host shares with the app lives in a library both link.
                if (folder == "host" && !test) {
                    out.push_back({file, line, "host code may not include " + targetName + " (only its tests may)"});
                    continue;
                }
                // Leaves before the internal test, so a module may include its own internal
                // headers.
                if (from && *to == *from) {
                    continue;
                }
                // A module the graph does not declare is reported once as a folder; its
                // includes have no DEPS to be measured against.
                if (declared != graph.end() &&
                    std::ranges::find(declared->second.deps, *to) == declared->second.deps.end()) {
                    out.push_back({file, line, who + " may not include app/" + *to + " (not in its DEPS)"});
                }
                // Not an alternative to the DEPS test: being in DEPS opens a module's public
                // headers only, and an include that breaks both rules gives two violations.
                if (isInternal(*target)) {
                    out.push_back(
                        {file, line, who + " may not include " + targetName + " (internal to app/" + *to + ")"});
                }
            }
        }
        for (const auto& name : undeclared) {
            out.push_back({"app/" + name, 0, "app/" + name + " holds sources but is not a declared module"});
        }
    };
    // Violations stay in the order of these steps, so moving a step changes the order of the
    // report.
    checkModuleDeclarations(root, out);
    for (const auto* folder : {"app", "platform", "host", "bench"}) {
        checkSources(folder);
    }

    // An unreadable document is a violation of its own, added to what the earlier checks found.
    if (const auto docLines = readLines(input.docFile)) {
        checkDoc(*docLines, input.docFile.string(), graph, out);
    } else {
        out.push_back({input.docFile.string(), 0, "cannot read the architecture doc"});
    }
    return result;
}

} // namespace brivane
