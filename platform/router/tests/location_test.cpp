/*
 * Pins down how location text is split into decoded segments and query items and printed back in
 * one canonical form. A table drives parsing and printing together: each row is parsed, compared
 * part by part, printed, and the print parsed again. The other tests look up query values by key,
 * or start from plain unescaped values and check that escaping and parsing give them back.
 */
#include "platform/router/location.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

// One row: the raw input, the decoded parts expected from it, and the exact text it must print as.
// The print may differ from the input, as "/notebooks/folder/f1/" loses its last slash.
struct ParseCase {
    const char* text;
    QStringList segments;
    QueryItems query;
    const char* printed;
};

TEST(LocationTest, ParsesPathsAndQueries)
{
    const auto S = [](const char* t) { return QString::fromUtf8(t); };
    // Splitting comes before decoding, so "a%2Fb" is one segment "a/b", and "%26" inside a value
    // starts no new item. A plus means a space only in the query: "/notebook/a+b" keeps it,
    // "q=a+b" gives "a b". A fragment ends the text, so "/x#top?y=1" has no query, and a broken
    // escape such as "%zz" is kept as typed and printed as "%25zz".
    const std::vector<ParseCase> cases = {
        {"/notebook/abc?page=3", {S("notebook"), S("abc")}, {{S("page"), S("3")}}, "/notebook/abc?page=3"},
        {"/notebooks/folder/f1/", {S("notebooks"), S("folder"), S("f1")}, {}, "/notebooks/folder/f1"},
        {"notebook//x", {S("notebook"), S("x")}, {}, "/notebook/x"},
        {"", {}, {}, "/"},
        {"/", {}, {}, "/"},
        {"/?", {}, {}, "/"},
        {"  /home  ", {S("home")}, {}, "/home"},
        {"/notebooks/folder/f%201", {S("notebooks"), S("folder"), S("f 1")}, {}, "/notebooks/folder/f%201"},
        {"/notebook/a%2Fb", {S("notebook"), S("a/b")}, {}, "/notebook/a%2Fb"},
        {"/notebook/a+b", {S("notebook"), S("a+b")}, {}, "/notebook/a+b"},
        {"/search?q=a+b%26c%3Dd", {S("search")}, {{S("q"), S("a b&c=d")}}, "/search?q=a%20b%26c%3Dd"},
        {"/search?q=%E2%82%AC", {S("search")}, {{S("q"), S("\u20ac")}}, "/search?q=%E2%82%AC"},
        {"/x?flag&a=&b=1", {S("x")}, {{S("flag"), S("")}, {S("a"), S("")}, {S("b"), S("1")}}, "/x?flag=&a=&b=1"},
        {"/x?a=1&&a=2", {S("x")}, {{S("a"), S("1")}, {S("a"), S("2")}}, "/x?a=1&a=2"},
        {"/x?a=b=c", {S("x")}, {{S("a"), S("b=c")}}, "/x?a=b%3Dc"},
        {"/x#top?y=1", {S("x")}, {}, "/x"},
        {"/x?y=1#top", {S("x")}, {{S("y"), S("1")}}, "/x?y=1"},
        {"/x?y=%zz", {S("x")}, {{S("y"), S("%zz")}}, "/x?y=%25zz"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Location location = Location::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(location.segments(), c.segments);
        EXPECT_EQ(location.queryItems(), c.query);
        EXPECT_EQ(location.toString(), QString::fromUtf8(c.printed));
        // The printed text is canonical: it reads back as the same location.
        EXPECT_EQ(Location::parse(location.toString()), location);
    }
}

TEST(LocationTest, QueryValuesLastWinsAndAllKept)
{
    const Location location = Location::parse(u"/study/new?kind=pdf&id=d1&kind=image&title=");
    EXPECT_EQ(location.queryValue(u"kind"), QStringLiteral("image"));
    EXPECT_EQ(location.queryValues(u"kind"), (QStringList{QStringLiteral("pdf"), QStringLiteral("image")}));
    // Present but empty differs from absent: "title=" gives an empty string, the missing "output"
    // gives nullopt.
    EXPECT_EQ(location.queryValue(u"title"), QString());
    EXPECT_TRUE(location.queryValue(u"title").has_value());
    EXPECT_EQ(location.queryValue(u"output"), std::nullopt);
    EXPECT_TRUE(location.queryValues(u"output").isEmpty());
    // Keys are compared exactly.
    EXPECT_EQ(location.queryValue(u"Kind"), std::nullopt);
}

TEST(LocationTest, BuildsLocationsFromPlainValues)
{
    const Location built = Location::fromParts(u"/study/new",
                                               {{QStringLiteral("kind"), QStringLiteral("pdf")},
                                                {QStringLiteral("title"), QStringLiteral("A&B = 50% + more?#")}});
    const QString text = built.toString();
    // A bare "+" would read back as a space, and "&" or "#" would cut the value short, so they are
    // escaped. The "?" may stay, as only the first one starts the query.
    EXPECT_EQ(text, QStringLiteral("/study/new?kind=pdf&title=A%26B%20%3D%2050%25%20%2B%20more?%23"));
    const Location back = Location::parse(text);
    EXPECT_EQ(back.queryValue(u"title"), QStringLiteral("A&B = 50% + more?#"));
    EXPECT_EQ(back.path(), QStringLiteral("/study/new"));

    // A segment holding a slash stays one segment.
    const Location folder({QStringLiteral("notebooks"), QStringLiteral("folder"), QStringLiteral("a/b c")}, {});
    EXPECT_EQ(folder.path(), QStringLiteral("/notebooks/folder/a%2Fb%20c"));
    EXPECT_EQ(Location::parse(folder.toString()).segments().last(), QStringLiteral("a/b c"));
}

} // namespace
