/*
 * Builds a small source tree in a temporary folder, runs the checker on it and compares the
 * complete list of violations. The fixture first writes a tree that breaks no rule; a test then
 * changes a file, the graph or the doc and calls check(), which reads everything from disk again.
 * Whatever the checker reports therefore comes from that one change. Lists are compared as
 * vectors, so an extra violation or a different order fails a test as surely as a missing one.
 */
#include "tools/layering/layering_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace brivane {

// GoogleTest finds this through argument-dependent lookup, so it has to sit in brivane beside
// LayeringViolation. Inside the unnamed namespace below it would not be found, and a failed
// comparison would not show violations in this readable form.
void PrintTo(const LayeringViolation& violation, std::ostream* out)
{
    *out << violation.file << ':' << violation.line << ": " << violation.message;
}

namespace {

namespace fs = std::filesystem;
using Violations = std::vector<LayeringViolation>;

const std::vector<std::string> kGraph = {"core", "l10n", "ink core l10n", "shell core ink l10n"};

// A small app that keeps every rule: own internal includes, a relative include, an angle-bracket
// include of the tree, platform and system headers, a commented-out include, a generated .moc
// that does not exist on disk, an .inl, module declarations with DEPS once, and a host and
// benchmarks whose tests and benchmarks use the app's public headers.
class LayeringCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps fixtures that run at the same time in separate processes out of
        // each other's tree.
        root_ = fs::temp_directory_path() / ("brivane_layering_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        declare(kGraph);
        write("app/core/database.h", "#pragma once\n#include \"platform/sql/sql_database.h\"\n");
        write("app/core/database.cpp",
              "#include \"app/core/database.h\"\n"
              "#include \"app/core/internal/schema.h\"\n"
              "#include \"database.moc\"\n");
        write("app/core/internal/schema.h", "#pragma once\n");
        // An internal header is open to its whole module: migrations/ is a sibling of internal/,
        // yet this include is allowed because both lie in app/core.
        write("app/core/migrations/step.cpp", "#include \"app/core/internal/schema.h\"\n");
        write("app/core/tests/database_test.cpp", "#include \"app/core/database.h\"\n#include <gtest/gtest.h>\n");
        write("app/l10n/texts.h", "#pragma once\n#include <QString>\n");
        write("app/ink/stroke.h", "#pragma once\n");
        // The relative path starts at the including file's folder: app/ink/canvas/../stroke.h is
        // app/ink/stroke.h, which stays inside ink.
        write("app/ink/canvas/canvas.h", "#pragma once\n#include \"../stroke.h\"\n");
        write("app/ink/canvas/canvas.cpp",
              "#include \"app/ink/canvas/canvas.h\"\n"
              "#include \"app/core/database.h\"\n"
              "// #include \"app/shell/app_root.h\"\n"
              "#  include \"app/l10n/texts.h\"\n"
              "#include <app/core/database.h>\n"
              "#include \"canvas.inl\"\n");
        write("app/ink/canvas/canvas.inl", "#include \"app/ink/stroke.h\"\n");
        // DEPS occurs three times in this file but only once as a keyword of brivane_module. The
        // one in the comment and the one in brivane_test must not count, or the unchanged tree
        // would already report a repeated DEPS.
        write("app/ink/CMakeLists.txt",
              "# The ink: strokes and the canvas (DEPS core l10n)\n"
              "brivane_module(NAME ink DEPS core l10n SOURCES\n  canvas/canvas.cpp)\n"
              "brivane_test(NAME ink_tests SOURCES tests/t.cpp DEPS App Qt6::Test)\n");
        write("app/shell/app_root.cpp", "#include \"app/core/database.h\"\n#include \"app/ink/canvas/canvas.h\"\n");
        write("platform/sql/sql_database.h",
              "#pragma once\n#include \"platform/async/stream.h\"\n#include <QString>\n");
        write("host/main.cpp", "#include \"host/window.h\"\n#include \"platform/sql/sql_database.h\"\n");
        write("host/window.h", "#pragma once\n");
        // The same app include is a violation in host code outside tests/, and so is the one of
        // bench/. This file shows that the folder makes the difference.
        write("host/tests/window_test.cpp",
              "#include \"host/window.h\"\n#include \"app/core/database.h\"\n#include \"bench/rows.h\"\n");
        write("bench/rows.h", "#pragma once\n");
        write("bench/ink_bench.cpp",
              "#include \"bench/rows.h\"\n#include <app/ink/canvas/canvas.h>\n#include \"host/window.h\"\n");
    }

    void TearDown() override { fs::remove_all(root_); }

    // Replaces a file that already exists, which lets a case swap one of the files from SetUp for
    // its own text.
    void write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((root_ / relative).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a following check() sees the full text.
        std::ofstream(root_ / relative) << text;
    }

    // Writes the graph and a doc table that agrees with it. The doc lists each module's deps
    // in reverse, since their order carries no meaning.
    void declare(const std::vector<std::string>& graph)
    {
        std::string graphText;
        std::string rows;
        for (const auto& line : graph) {
            graphText += line + "\n";
            std::istringstream words(line);
            std::string name;
            words >> name;
            std::vector<std::string> deps;
            for (std::string dep; words >> dep;) {
                // Inserting at the front does the reversing: "shell core ink l10n" gives the row
                // `l10n`, `ink`, `core`.
                deps.insert(deps.begin(), "`" + dep + "`");
            }
            std::string uses;
            for (const auto& dep : deps) {
                uses += (uses.empty() ? "" : ", ") + dep;
            }
            // A module without deps gets a dash in its second cell. For kGraph the first row is "|
            // `core` | — |".
            rows += "| `" + name + "` | " + (uses.empty() ? "—" : uses) + " |\n";
        }
        write("module_graph.txt", graphText);
        writeDocRows(rows);
    }

    // The table's rows start on line 7 of the doc, under the heading on line 3.
    void writeDocRows(const std::string& rows)
    {
        // The table under Conventions has the same header on purpose. A checker that read past the
        // end of the module graph section would pick up stray and report it as undeclared.
        write("docs/architecture.md",
              "# Architecture\n\n## Module graph\n\n| module | may use |\n|---|---|\n" + rows +
                  "\n## Conventions\n\n| module | may use |\n|---|---|\n| `stray` | — |\n");
    }

    // Violations in the graph or the doc carry the path exactly as it was passed in, so the
    // expected lists use these same strings. Sources are named relative to root_ instead.
    std::string graphFile() const { return (root_ / "module_graph.txt").string(); }
    std::string docFile() const { return (root_ / "docs/architecture.md").string(); }

    // Keeps no state between calls, so a test may change the tree and check again. The root module
    // is shell in every test, which means a graph given to declare() should keep declaring it.
    LayeringResult check() const
    {
        return checkLayering(
            {.sourceRoot = root_, .graphFile = graphFile(), .docFile = docFile(), .rootModule = "shell"});
    }

    fs::path root_;
};

TEST_F(LayeringCheckTest, CleanTreePassesAndCountsIncludesIntoAppHostAndBench)
{
    const auto result = check();
    EXPECT_EQ(result.violations, Violations{});
    EXPECT_EQ(result.modules, 4);
    // database.cpp 2, step 1, database_test 1, canvas.h 1 (relative), canvas.cpp 5 (one
    // <app/...>, one relative .inl), canvas.inl 1, app_root 2, host/main 1, window_test 3,
    // ink_bench 3; platform/, system <...>, the .moc and the commented-out line do not count.
    EXPECT_EQ(result.includes, 20);
}

TEST_F(LayeringCheckTest, UnreadableGraphIsTheOnlyReport)
{
    // Without a graph no module is declared, yet the app folders are not reported one by one as
    // undeclared: the checker stops at this single fault.
    fs::remove(graphFile());
    EXPECT_EQ(check().violations, (Violations{{graphFile(), 0, "cannot read the module graph"}}));
}

// One file planted in the clean tree and everything the checker must then report. An empty
// expected list states that the file is allowed.
struct SourceCase {
    const char* name;
    const char* file;
    const char* text;
    Violations expected;
};

// Keeps failure output to the case name; without a printer GoogleTest would dump the bytes of the
// struct.
void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SourceRules : public LayeringCheckTest, public ::testing::WithParamInterface<SourceCase> { };

TEST_P(SourceRules, PlantedFileGivesExactlyTheseViolations)
{
    write(GetParam().file, GetParam().text);
    EXPECT_EQ(check().violations, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    LayeringCheck, SourceRules,
    ::testing::Values(
        SourceCase{"ForbiddenIncludeWithItsLine",
                   "app/core/settings.cpp",
                   "#include \"app/core/database.h\"\n\n#include \"app/ink/stroke.h\"\n",
                   {{"app/core/settings.cpp", 3, "app/core may not include app/ink (not in its DEPS)"}}},
        SourceCase{"SpacedDirectiveCounts",
                   "app/l10n/texts.cpp",
                   "#include <QString>\n  #  include \"app/core/database.h\"\n",
                   {{"app/l10n/texts.cpp", 2, "app/l10n may not include app/core (not in its DEPS)"}}},
        SourceCase{"TestsAreChecked",
                   "app/ink/tests/canvas_test.cpp",
                   "#include \"app/shell/app_root.h\"\n",
                   {{"app/ink/tests/canvas_test.cpp", 1, "app/ink may not include app/shell (not in its DEPS)"}}},
        SourceCase{"RelativeIncludeResolvesToItsModule",
                   "app/core/sub/bridge.cpp",
                   "#include \"../../ink/stroke.h\"\n#include \"../../ink/missing.h\"\n",
                   {{"app/core/sub/bridge.cpp", 1, "app/core may not include app/ink (not in its DEPS)"}}},
        SourceCase{"InternalOfAModuleInDeps",
                   "app/ink/canvas/layer.cpp",
                   "#include \"app/core/internal/schema.h\"\n",
                   {{"app/ink/canvas/layer.cpp", 1,
                     "app/ink may not include app/core/internal/schema.h (internal to app/core)"}}},
        SourceCase{"RelativeIncludeIntoInternal",
                   "app/shell/boot.cpp",
                   "#include \"../core/internal/schema.h\"\n",
                   {{"app/shell/boot.cpp", 1,
                     "app/shell may not include app/core/internal/schema.h (internal to "
                     "app/core)"}}},
        SourceCase{"InternalOfAModuleNotInDepsBreaksBothRules",
                   "app/l10n/lookup.cpp",
                   "#include \"app/core/internal/schema.h\"\n",
                   {{"app/l10n/lookup.cpp", 1, "app/l10n may not include app/core (not in its DEPS)"},
                    {"app/l10n/lookup.cpp", 1,
                     "app/l10n may not include app/core/internal/schema.h (internal to "
                     "app/core)"}}},
        SourceCase{"PlatformIncludesApp",
                   "platform/engine/engine.cpp",
                   "#include \"platform/engine/engine.h\"\n#include \"app/core/database.h\"\n",
                   {{"platform/engine/engine.cpp", 2, "platform code may not include app/core/database.h"}}},
        SourceCase{"AngleBracketIncludeOfTheTree",
                   "app/ink/canvas/frame.cpp",
                   "#include <QString>\n#include <app/shell/app_root.h>\n",
                   {{"app/ink/canvas/frame.cpp", 2, "app/ink may not include app/shell (not in its DEPS)"}}},
        SourceCase{"InlFilesAreChecked",
                   "app/core/cache.inl",
                   "#include \"app/ink/stroke.h\"\n",
                   {{"app/core/cache.inl", 1, "app/core may not include app/ink (not in its DEPS)"}}},
        SourceCase{
            "HostCodeIncludesApp",
            "host/recognizer/job.cpp",
            "#include \"host/window.h\"\n#include \"app/core/database.h\"\n#include <app/l10n/texts.h>\n",
            {{"host/recognizer/job.cpp", 2, "host code may not include app/core/database.h (only its tests may)"},
             {"host/recognizer/job.cpp", 3, "host code may not include app/l10n/texts.h (only its tests may)"}}},
        SourceCase{"HostCodeIncludesABenchmark",
                   "host/window.cpp",
                   "#include \"host/window.h\"\n#include \"bench/rows.h\"\n",
                   {{"host/window.cpp", 2, "host code may not include bench/rows.h"}}},
        SourceCase{"HostTestsIncludeAnInternal",
                   "host/tests/db_test.cpp",
                   "#include \"app/core/database.h\"\n#include \"app/core/internal/schema.h\"\n",
                   {{"host/tests/db_test.cpp", 2,
                     "host tests may not include app/core/internal/schema.h (internal to app/core)"}}},
        SourceCase{"BenchmarkIncludesAnInternal",
                   "bench/db_bench.cpp",
                   "#include <app/core/internal/schema.h>\n",
                   {{"bench/db_bench.cpp", 1,
                     "bench code may not include app/core/internal/schema.h (internal to app/core)"}}},
        SourceCase{"AppIncludesTheHost",
                   "app/ink/host_bridge.cpp",
                   "#include \"host/window.h\"\n#include \"../../bench/rows.h\"\n",
                   {{"app/ink/host_bridge.cpp", 1, "app/ink may not include host/window.h"},
                    {"app/ink/host_bridge.cpp", 2, "app/ink may not include bench/rows.h"}}},
        SourceCase{"PlatformIncludesTheHost",
                   "platform/sql/host_path.cpp",
                   "#include <host/window.h>\n",
                   {{"platform/sql/host_path.cpp", 1, "platform code may not include host/window.h"}}},
        SourceCase{
            "DepsNamedTwiceInOneDeclaration",
            "app/ink/CMakeLists.txt",
            "brivane_module(NAME ink\n  DEPS core\n  SOURCES canvas/canvas.cpp # DEPS in a comment\n"
            "  DEPS l10n)\nbrivane_test(NAME ink_tests DEPS App)\n",
            {{"app/ink/CMakeLists.txt", 4, "brivane_module names DEPS more than once: list the module's DEPS once"}}},
        SourceCase{"DepsKeywordOnceInEachOfTwoFiles",
                   "app/ink/canvas/CMakeLists.txt",
                   "brivane_sources(TARGET app_ink SOURCES canvas.cpp)\nbrivane_test(NAME c DEPS App)\n",
                   {}},
        SourceCase{"UndeclaredModuleFolder",
                   "app/notes/note.cpp",
                   "#include \"app/core/database.h\"\n",
                   {{"app/notes", 0, "app/notes holds sources but is not a declared module"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The int is the 1-based position in graph, since declare() writes one entry per line. The file is
// left out because its path depends on root_, which does not exist yet when the cases are built.
struct GraphCase {
    const char* name;
    std::vector<std::string> graph;
    std::vector<std::pair<int, std::string>> expected; // graph line, message
};

void PrintTo(const GraphCase& c, std::ostream* out)
{
    *out << c.name;
}

class GraphRules : public LayeringCheckTest, public ::testing::WithParamInterface<GraphCase> { };

TEST_P(GraphRules, DeclaredGraphGivesExactlyTheseViolations)
{
    // Rewrites the doc along with the graph, so the two agree and only faults of the graph itself
    // can show up.
    declare(GetParam().graph);
    Violations expected;
    for (const auto& [line, message] : GetParam().expected) {
        expected.push_back({graphFile(), line, message});
    }
    EXPECT_EQ(check().violations, expected);
}

INSTANTIATE_TEST_SUITE_P(
    LayeringCheck, GraphRules,
    ::testing::Values(GraphCase{"TwoModuleCycle",
                                {"core ink", "l10n", "ink core l10n", "shell core ink l10n"},
                                {{1, "dependency cycle: core -> ink -> core"}}},
                      GraphCase{"CycleThroughThreeModules",
                                {"core text", "l10n core", "text l10n", "ink core l10n", "shell core ink l10n"},
                                {{1, "dependency cycle: core -> text -> l10n -> core"}}},
                      // The search enters this cycle at text; it is still named from l10n.
                      GraphCase{"CycleNamedFromItsSmallestModule",
                                {"core text", "l10n text", "text l10n", "ink core l10n", "shell core ink l10n"},
                                {{2, "dependency cycle: l10n -> text -> l10n"}}},
                      GraphCase{"SelfDependency",
                                {"core", "l10n l10n", "ink core l10n", "shell core ink l10n"},
                                {{2, "dependency cycle: l10n -> l10n"}}},
                      GraphCase{"RepeatedDep",
                                {"core", "l10n", "ink core l10n", "shell core ink l10n ink core"},
                                {{4, "module shell lists ink more than once in its DEPS"},
                                 {4, "module shell lists core more than once in its DEPS"}}},
                      GraphCase{"UndeclaredDep",
                                {"core notes", "l10n", "ink core l10n", "shell core ink l10n"},
                                {{1, "module core lists notes, which is not a declared module"}}},
                      GraphCase{"DependingOnTheRoot",
                                {"core", "l10n", "ink core l10n shell", "shell core ink l10n"},
                                {{3, "module ink may not depend on the composition root shell"},
                                 {3, "dependency cycle: ink -> shell -> ink"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DocCase {
    const char* name;
    const char* rows;
    std::vector<std::pair<int, std::string>> expected; // doc line, message
};

void PrintTo(const DocCase& c, std::ostream* out)
{
    *out << c.name;
}

class DocRules : public LayeringCheckTest, public ::testing::WithParamInterface<DocCase> { };

TEST_P(DocRules, DocTableGivesExactlyTheseViolations)
{
    // Only the doc changes here; the graph stays kGraph, and every expected message is a
    // difference from it.
    writeDocRows(GetParam().rows);
    Violations expected;
    for (const auto& [line, message] : GetParam().expected) {
        expected.push_back({docFile(), line, message});
    }
    EXPECT_EQ(check().violations, expected);
}

INSTANTIATE_TEST_SUITE_P(
    LayeringCheck, DocRules,
    ::testing::Values(DocCase{"PlainNamesAndAnyOrderMatch",
                              "| core | — |\n| shell | `ink`, `core`, `l10n` |\n| l10n | — |\n"
                              "| ink | `core`,`l10n` |\n",
                              {}},
                      DocCase{"MissingRow",
                              "| `core` | — |\n| `l10n` | — |\n| `ink` | `core`, `l10n` |\n",
                              {{3, "the module graph table does not list shell"}}},
                      DocCase{"ExtraRow",
                              "| `core` | — |\n| `l10n` | — |\n| `ink` | `core`, `l10n` |\n"
                              "| `shell` | `core`, `ink`, `l10n` |\n| `notes` | `core` |\n",
                              {{11, "the module graph table lists notes, which is not a declared module"}}},
                      DocCase{"MissingAndExtraDeps",
                              "| `core` | `l10n` |\n| `l10n` | — |\n| `ink` | `core` |\n"
                              "| `shell` | `core`, `ink`, `l10n` |\n",
                              {{7, "the row of core lists l10n, which is not in its DEPS"},
                               {9, "the row of ink lacks l10n, which is in its DEPS"}}},
                      DocCase{"RowListedTwice",
                              "| `core` | — |\n| `l10n` | — |\n| `ink` | `core`, `l10n` |\n"
                              "| `shell` | `core`, `ink`, `l10n` |\n| `core` | — |\n",
                              {{11, "the module graph table lists core twice"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both faults end the comparison with the doc: one violation is expected, not a further one for
// each module without a row.
TEST_F(LayeringCheckTest, DocWithoutTheSectionOrItsTable)
{
    // The header row under another heading does not stand in for the section. With no heading to
    // point at, the line is 0.
    write("docs/architecture.md", "# Architecture\n\n## Modules\n\n| module | may use |\n");
    EXPECT_EQ(check().violations, (Violations{{docFile(), 0, "no \"## Module graph\" section"}}));

    // Here the heading exists, so the fault gets its line, 3. The table under Conventions must not
    // be taken for the missing one, although its header is the same.
    write("docs/architecture.md",
          "# Architecture\n\n## Module graph\n\nSee below.\n\n## Conventions\n\n"
          "| module | may use |\n|---|---|\n| `core` | — |\n");
    EXPECT_EQ(check().violations,
              (Violations{{docFile(), 3, "the module graph section has no | module | may use | table"}}));
}

} // namespace
} // namespace brivane
