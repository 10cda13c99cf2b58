// The tag repository on a real database: the list order, findOrCreateTag's NOCASE lookup of the
// trimmed name (ASCII case only: accents and other letters make new tags), links that stay
// single, renames that trim, and deletes that take their links.

#include "app/library/tag_repository.h"
#include "app/library/tests/library_fixture.h"
#include "platform/providers/provider_container.h"

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

class TagRepositoryTest : public testing::LibraryDatabaseTest {
protected:
    // The base set-up comes first because the repository is built over db.
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        int next = 0;
        // The counter lives inside the lambda, so ids start again at "new1" for each test and go
        // on with "new2".
        repository =
            std::make_shared<TagRepository>(db, [next]() mutable { return QStringLiteral("new%1").arg(++next); });
    }
    // Ordered by id, not by name, so a renamed tag keeps its place in the answer.
    QStringList tagNames()
    {
        QStringList names;
        for (const SqlRow row : query(QStringLiteral("SELECT name FROM tags ORDER BY id")))
            names << row.value(0).toText();
        return names;
    }
    // Reads the link table directly: a pair stored twice would show its tag id twice.
    QStringList linksOf(const QString& notebookId)
    {
        QStringList tags;
        for (const SqlRow row :
             query(QStringLiteral("SELECT tag_id FROM notebook_tags WHERE notebook_id = ? ORDER BY tag_id"),
                   {notebookId}))
            tags << row.value(0).toText();
        return tags;
    }

    std::shared_ptr<TagRepository> repository;
};

TEST_F(TagRepositoryTest, FindOrCreateMatchesTheTrimmedNameWithoutAsciiCase)
{
    // Beside "physics" (t1) and "étude" (t2).
    struct Case {
        const char* name;
        TagItem result;
        // Whether a third row is expected beside the two seeded tags.
        bool created;
    };
    // " Physics " trims to "Physics", matches t1 and comes back spelled as stored, "physics", with
    // the count still 2. "Chemistry " matches nothing, so it is stored trimmed under the id "new"
    // and the count becomes 3.
    const Case cases[] = {
        {" Physics ", {"t1", "physics"}, false},    {"PHYSICS", {"t1", "physics"}, false},
        {"\tphysics\n", {"t1", "physics"}, false},  {" phýsics ", {"new", "phýsics"}, true},
        {"Chemistry ", {"new", "Chemistry"}, true}, {"étude", {"t2", "étude"}, false},
        {"Étude", {"new", "Étude"}, true}, // NOCASE folds ASCII letters only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a tag created by an earlier case would stay and upset the row counts.
        exec(QStringLiteral("DELETE FROM tags"));
        addTag("t1", "physics");
        addTag("t2", "étude");
        // A fixed id lets the table of cases name the id of a created tag in advance.
        repository = std::make_shared<TagRepository>(db, [] { return QStringLiteral("new"); });
        EXPECT_EQ(await(repository->findOrCreateTag(QString::fromUtf8(c.name))), c.result);
        EXPECT_EQ(count("tags"), c.created ? 3 : 2);
        EXPECT_EQ(count("tags", "id = ? AND name = ?", {c.result.id, c.result.name}), 1);
    }
}

TEST_F(TagRepositoryTest, LinksStaySingleAndGoWithTheirTag)
{
    addNotebook("n1", "Optics");
    addNotebook("n2", "Waves");
    addTag("t1", "exam");
    addTag("t2", "lab");
    await(repository->setNotebookTag("n1", "t1", true));
    // Linking the same pair again must succeed and add nothing, so t1 appears once below.
    await(repository->setNotebookTag("n1", "t1", true));
    await(repository->setNotebookTag("n1", "t2", true));
    await(repository->setNotebookTag("n2", "t1", true));
    EXPECT_EQ(linksOf("n1"), (QStringList{"t1", "t2"}));

    await(repository->setNotebookTag("n1", "t2", false));
    await(repository->setNotebookTag("n1", "t2", false)); // not linked any more: nothing happens
    EXPECT_EQ(linksOf("n1"), QStringList{"t1"});
    EXPECT_EQ(linksOf("n2"), QStringList{"t1"});

    // By now t1 is the only link left on either notebook, so both lists must end up empty while
    // the notebooks stay.
    await(repository->deleteTag("t1"));
    EXPECT_EQ(tagNames(), QStringList{"lab"});
    EXPECT_TRUE(linksOf("n1").isEmpty());
    EXPECT_TRUE(linksOf("n2").isEmpty());
    EXPECT_EQ(count("notebooks"), 2);

    // A link to a notebook that does not exist is refused, not dropped silently.
    EXPECT_THROW(await(repository->setNotebookTag("gone", "t2", true)), SqlException);
}

TEST_F(TagRepositoryTest, RenamingTrimsAndAnotherTagsExactNameFails)
{
    addTag("t1", "exam");
    addTag("t2", "lab");
    await(repository->renameTag("t1", "  Exams "));
    EXPECT_EQ(tagNames(), (QStringList{"Exams", "lab"}));
    // "lab" belongs to t2, so the rename throws and t1 must still be called "Exams".
    EXPECT_THROW(await(repository->renameTag("t1", "lab")), SqlException);
    EXPECT_EQ(tagNames(), (QStringList{"Exams", "lab"}));
    await(repository->renameTag("gone", "x")); // no row: nothing
    EXPECT_EQ(tagNames(), (QStringList{"Exams", "lab"}));
}

TEST_F(TagRepositoryTest, TheListComesByNameWithoutCaseThenIdAndFollowsWrites)
{
    // Added in the reverse of the expected order. "Alpha" and "alpha" tie without case, so the id
    // decides and t1 comes before t2.
    addTag("t3", "beta");
    addTag("t2", "Alpha");
    addTag("t1", "alpha");
    ProviderContainer container({appDatabaseProvider.overrideWithValue(db)});
    // Declared before the subscription, so it outlives the callback that writes to it by
    // reference.
    std::vector<TagItem> shown;
    ProviderSubscription subscription = container.listen(
        tagListProvider, [&](const auto&, const AsyncValue<std::vector<TagItem>>& next) { shown = next.valueOr({}); },
        true);
    // The callback stores an empty list while there is no value, so the test waits for all three
    // tags before comparing.
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(shown, (std::vector<TagItem>{{"t1", "alpha"}, {"t2", "Alpha"}, {"t3", "beta"}}));

    // Written through the container's own repository, not the fixture's.
    await(container.read(tagRepositoryProvider)->findOrCreateTag("Gamma"));
    // The assertion also guards back(), which needs a list that is not empty.
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 4; }));
    EXPECT_EQ(shown.back().name, QStringLiteral("Gamma"));
}

} // namespace
} // namespace brivane
