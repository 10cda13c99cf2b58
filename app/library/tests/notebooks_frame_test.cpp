// What one library location lists, as a pure function of the lists: folders and notebooks of
// the location or, while searching or filtering by tag, of the whole library; the current and
// parent folder; the count; the three sorts. And the icon a subject's name picks.

#include "app/library/notebooks_frame.h"
#include "app/library/subject_icons.h"

#include "app/core/tests/database_fixture.h"

namespace brivane {
namespace {

// Builds folders, notebooks and tags in memory and compares the ids that come out of the listing,
// sorting and frame functions, so no database is involved. SmallLibrary is the shared data for the
// listing and frame tests, while the sorting test has its own list with ties. Most checks are
// tables of cases that run through one loop, with SCOPED_TRACE naming the case that failed. The
// icon test stands apart and maps subject names to code points.
NotebookListEntry notebook(const char* id, const char* title, std::optional<QString> folderId = std::nullopt,
                           qint64 updated = 0, qint64 created = 0, QStringList tagIds = {})
{
    NotebookListEntry entry;
    entry.id = QString::fromUtf8(id);
    entry.title = QString::fromUtf8(title);
    entry.folderId = std::move(folderId);
    entry.updatedAt = QDateTime::fromSecsSinceEpoch(updated);
    entry.createdAt = QDateTime::fromSecsSinceEpoch(created);
    entry.tagIds = std::move(tagIds);
    return entry;
}

// Keeps the order of the input, so comparing the result checks the sorting as well as the
// selection.
QStringList idsOf(const std::vector<NotebookListEntry>& notebooks)
{
    QStringList ids;
    for (const NotebookListEntry& entry : notebooks)
        ids << entry.id;
    return ids;
}

QStringList idsOf(const std::vector<FolderItem>& folders)
{
    QStringList ids;
    for (const FolderItem& folder : folders)
        ids << folder.id;
    return ids;
}

// Folders in list order (by name): Chimica organica (co, inside sci, inside top), Science
// (sci, inside top), Top (top). Notebooks: "Chimica" at the root, "chimica 2" three levels
// down, "Física" in sci tagged exam, "Diario" at the root tagged exam.
struct SmallLibrary {
    // Children come before their parents here, so finding a folder's parent must not depend on the
    // parent having been seen earlier in the list.
    std::vector<FolderItem> folders{
        {"co", QString::fromUtf8("Chimica organica"), QStringLiteral("sci"), std::nullopt},
        {"sci", "Science", QStringLiteral("top"), std::nullopt},
        {"top", "Top", std::nullopt, 0xFF00FF00u},
    };
    // The update times fall from 40 to 10, so most recent first is the same as the list order n1
    // to n4.
    std::vector<NotebookListEntry> notebooks{
        notebook("n1", "Chimica", std::nullopt, 40),
        notebook("n2", "chimica 2", QStringLiteral("co"), 30, 0, {"exam"}),
        notebook("n3", "Física", QStringLiteral("sci"), 20, 0, {"exam"}),
        notebook("n4", "Diario", std::nullopt, 10, 0, {"exam"}),
    };
    std::vector<TagItem> tags{{"exam", "exam"}, {"lab", "lab"}};
};

TEST(LibraryListingTest, ALocationShowsWhatLiesInItOrWhatMatchesTheFilter)
{
    const SmallLibrary library;
    struct Case {
        const char* name;
        std::optional<QString> folderId;
        LibraryFilter filter;
        QStringList folders;
        QStringList notebooks;
        bool searching;
        bool filtering;
        std::optional<QString> selectedTag = std::nullopt;
    };
    // " CHIM " is trimmed and matched without regard to case, and finds n1 at the root although
    // the location is "top". Search and tag must both match: n1 lacks the tag, n3 and n4 lack the
    // text, so n2 remains. A tag alone hides the folders and sets filtering but not searching,
    // whereas a blank search or an unknown tag leaves the plain location.
    const Case cases[] = {
        {"the top level", std::nullopt, {}, {"top"}, {"n1", "n4"}, false, false},
        {"a folder", QStringLiteral("sci"), {}, {"co"}, {"n3"}, false, false},
        {"blank search", QStringLiteral("sci"), {"   "}, {"co"}, {"n3"}, false, false},
        {"search at any depth", QStringLiteral("top"), {" CHIM "}, {"co"}, {"n1", "n2"}, true, true},
        {"search folds accents", std::nullopt, {"fisica"}, {}, {"n3"}, true, true},
        {"search and tag", std::nullopt, {"chim", QStringLiteral("exam")}, {}, {"n2"}, true, true, "exam"},
        {"tag alone", QStringLiteral("co"), {"", QStringLiteral("exam")}, {}, {"n2", "n3", "n4"}, false, true, "exam"},
        {"a tag nobody carries", std::nullopt, {"", QStringLiteral("lab")}, {}, {}, false, true, "lab"},
        {"a tag gone filters nothing", std::nullopt, {"", QStringLiteral("gone")}, {"top"}, {"n1", "n4"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryListing listing =
            listLibraryLocation(c.folderId, library.notebooks, library.folders, library.tags, c.filter);
        EXPECT_EQ(idsOf(listing.folders), c.folders);
        EXPECT_EQ(idsOf(listing.notebooks), c.notebooks);
        EXPECT_EQ(listing.searching, c.searching);
        EXPECT_EQ(listing.filtering, c.filtering);
        // Reduces the selected tag to its id, so a missing tag and a wrong one both show up as a
        // plain mismatch.
        EXPECT_EQ(listing.selectedTag ? std::optional<QString>(listing.selectedTag->id) : std::nullopt, c.selectedTag);
    }
}

TEST(LibraryListingTest, TheLocationKnowsItsFolderItsParentAndItsCount)
{
    const SmallLibrary library;
    struct Case {
        std::optional<QString> folderId;
        std::optional<QString> current;
        std::optional<QString> parent;
        int itemCount;
    };
    // Only direct children count: "top" holds just sci and gives 1, while sci holds co and n3 and
    // gives 2. A folder that no longer exists has no current folder and a count of 0; it does not
    // fall back to the top level.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 3}, // top, n1, n4
        {QStringLiteral("top"), QStringLiteral("top"), std::nullopt, 1},
        {QStringLiteral("sci"), QStringLiteral("sci"), QStringLiteral("top"), 2},
        {QStringLiteral("co"), QStringLiteral("co"), QStringLiteral("sci"), 1},
        {QStringLiteral("gone"), std::nullopt, std::nullopt, 0},
    };
    const auto idOf = [](const std::optional<FolderItem>& folder) {
        return folder ? std::optional<QString>(folder->id) : std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderId.value_or("<top>").toStdString());
        // The count is of the location, whatever the filter shows.
        const LibraryListing listing = listLibraryLocation(c.folderId, library.notebooks, library.folders, library.tags,
                                                           {"chim", QStringLiteral("exam")});
        EXPECT_EQ(idOf(listing.currentFolder), c.current);
        EXPECT_EQ(idOf(listing.parentFolder), c.parent);
        EXPECT_EQ(listing.itemCount, c.itemCount);
    }
}

TEST(LibraryListingTest, SortsByRecentNameOrCreationAndLeavesTheListAlone)
{
    // By update time the order is 300, 200, 200, 100, so z, b, b2, a. By creation the newest is
    // also first: a with 300, then b and b2, then z with 100. By name "ácido" counts as starting
    // with a plain a, and "Beta" and "beta" are equal, so they stay as listed.
    const std::vector<NotebookListEntry> notebooks{
        notebook("z", "Zeta", std::nullopt, 300, 100), notebook("a", "ácido", std::nullopt, 100, 300),
        notebook("b", "Beta", std::nullopt, 200, 200),
        notebook("b2", "beta", std::nullopt, 200, 200), // equal keys keep the list order
    };
    struct Case {
        NotebookSort sort;
        QStringList ids;
    } cases[] = {
        {NotebookSort::recent, {"z", "b", "b2", "a"}},
        {NotebookSort::name, {"a", "b", "b2", "z"}},
        {NotebookSort::created, {"a", "b", "b2", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sort));
        EXPECT_EQ(idsOf(sortedNotebooks(notebooks, c.sort)), c.ids);
        // The same order must come out when the sort is passed as part of the filter.
        const LibraryListing listing = listLibraryLocation(std::nullopt, notebooks, {}, {}, {"", std::nullopt, c.sort});
        EXPECT_EQ(idsOf(listing.notebooks), c.ids);
    }
    // Sorting works on a copy, so the caller's list still has its first order.
    EXPECT_EQ(idsOf(notebooks), (QStringList{"z", "a", "b", "b2"}));
}

TEST(LibraryListingTest, TheFrameCarriesTheListingOfWhatHasArrived)
{
    const SmallLibrary library;
    const LibraryFilter byTag{"", QStringLiteral("exam"), NotebookSort::name};
    const NotebooksFrame frame =
        notebooksFrameFor(std::nullopt, AsyncValue<std::vector<FolderItem>>::data(library.folders),
                          AsyncValue<std::vector<NotebookListEntry>>::data(library.notebooks),
                          AsyncValue<std::vector<TagItem>>::data(library.tags), byTag);
    // Sorted by name, "chimica 2", "Diario" and "Física" give n2, n4, n3, an order that differs
    // from the list and so shows that the sort was applied.
    EXPECT_EQ(idsOf(frame.listing.notebooks), (QStringList{"n2", "n4", "n3"}));
    // Counts the top level, which holds the folder top and the notebooks n1 and n4, and not the
    // tagged notebooks.
    EXPECT_EQ(frame.itemCount, 3);
    ASSERT_TRUE(frame.listing.selectedTag);
    EXPECT_EQ(frame.listing.selectedTag->id, QStringLiteral("exam"));

    // Tags still loading: the id names no tag yet, so nothing is filtered.
    const NotebooksFrame loading =
        notebooksFrameFor(std::nullopt, AsyncValue<std::vector<FolderItem>>::data(library.folders),
                          AsyncValue<std::vector<NotebookListEntry>>::data(library.notebooks), {}, byTag);
    // The listing falls back to the plain top level, yet the sort still applies: "Chimica" before
    // "Diario".
    EXPECT_FALSE(loading.listing.filtering);
    EXPECT_EQ(idsOf(loading.listing.notebooks), (QStringList{"n1", "n4"}));
}

// A stem may sit anywhere in the name, so "BIOCHEMISTRY" gets the chemistry icon. Groups are tried
// in a fixed order, so moving one changes the result for names with two stems, such as "Physical
// geography". An empty name still gets an icon, 0xE55A.
TEST(SubjectIconTest, TheFirstGroupWithAStemInTheFoldedNameWins)
{
    struct Case {
        const char* name;
        char32_t icon;
    } cases[] = {
        {"Storia della chimica", 0xE0D5}, // chemistry is tried before history
        {"Química", 0xE0D5},
        {"BIOCHEMISTRY", 0xE0D5},
        {"Informatica", 0xE093},
        {"Computer science", 0xE093},
        {"Letteratura inglese", 0xE05F},
        {"Fizică", 0xE3D7},
        {"Fizyka", 0xE3D7},
        {"Analisi 1", 0xE3C6},
        {"Statistics", 0xE3C6},
        {"Geografía", 0xE100},
        {"Philosophy", 0xE100},
        {"Physical geography", 0xE3D7}, // physics comes before geography
        {"Biology", 0xE55A},
        {"", 0xE55A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names are UTF-8 literals, so they are decoded as such; otherwise "Química" or
        // "Fizică" would reach the folding as wrong characters.
        EXPECT_EQ(subjectIconForName(QString::fromUtf8(c.name)), c.icon);
    }
}

} // namespace
} // namespace brivane
