/*
 * Pins the JSON form in which shared changes travel and the limits that incoming rows have to
 * keep. The tests share no state: literal text goes through parse into a conversion function, and
 * the result is checked by field, by dumped text or by the SharedAnswerError it throws. Some
 * malformed values fall back to a harmless default while others reject the whole answer, and the
 * tests fix which is which. The row checks compare a change with the row read from its payload, so
 * both have to agree on ids.
 */
#include "app/sync/shared_change.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

SharedJson parse(const char* text)
{
    // Text that is not JSON at all is reported here, so a throw expected from a conversion cannot
    // come from a typo in the literal. EXPECT only records the failure; the discarded value is
    // still returned.
    SharedJson json = parseSharedJson(text);
    EXPECT_FALSE(json.is_discarded()) << text;
    return json;
}

SharedChange change(const char* entity, const char* id, std::optional<QString> pageId)
{
    // The members after the page id keep their defaults: not deleted, no payload and no member.
    return SharedChange{QLatin1String(entity), QLatin1String(id), std::move(pageId)};
}

} // namespace

TEST(SharedChangeFormat, ReadsItemsAsTheServerSendsThem)
{
    const SharedChange upsert = sharedChangeFromJson(parse(
        R"({"entity":"stroke","id":"s1","pageId":"p1","deleted":"true","payload":{"a":1},"memberId":"m2","rev":7})"));
    EXPECT_EQ(upsert.entity, "stroke");
    EXPECT_EQ(upsert.pageId, "p1");
    EXPECT_FALSE(upsert.deleted); // only the literal true deletes
    EXPECT_EQ((*upsert.payload)["a"], 1);
    EXPECT_EQ(upsert.memberId, "m2");

    // A JSON null and a missing key read alike: pageId and payload are null here, memberId is
    // absent, and all three end up without a value.
    const SharedChange deletion =
        sharedChangeFromJson(parse(R"({"entity":"page","id":"p1","pageId":null,"deleted":true,"payload":null})"));
    EXPECT_TRUE(deletion.deleted);
    EXPECT_FALSE(deletion.pageId);
    EXPECT_FALSE(deletion.payload);
    EXPECT_FALSE(deletion.memberId);

    // Unlike a mistyped deleted, these reject the item: no entity, a numeric id, a text rev, an
    // array as payload, a numeric memberId, and a top level that is no object.
    for (const char* bad :
         {R"({"id":"s1"})", R"({"entity":"stroke","id":5})", R"({"entity":"x","id":"y","rev":"7"})",
          R"({"entity":"x","id":"y","payload":[1]})", R"({"entity":"x","id":"y","memberId":3})", R"("text")"})
        EXPECT_THROW(sharedChangeFromJson(parse(bad)), SharedAnswerError) << bad;
}

TEST(SharedChangeFormat, WritesOpsInKeyOrderWithoutEmptyParts)
{
    SharedChange upsert = change("text", "t1", QStringLiteral("p1"));
    upsert.payload = parse(R"({"body":"hi"})");
    // The comparison is on the dumped text, so key order counts. op follows pageId, which is not
    // alphabetical, so the JSON type has to keep insertion order.
    EXPECT_EQ(sharedChangeToJson(upsert).dump(),
              R"({"entity":"text","id":"t1","pageId":"p1","op":"upsert","payload":{"body":"hi"}})");
    SharedChange deletion = change("text", "t1", QStringLiteral("p1"));
    deletion.deleted = true;
    // A payload is set on purpose: a deletion leaves it out even when the change carries one.
    deletion.payload = parse("{}");
    EXPECT_EQ(sharedChangeToJson(deletion).dump(), R"({"entity":"text","id":"t1","pageId":"p1","op":"delete"})");
    // Without a page id the key is omitted, not written as null.
    SharedChange title = change("notebook", "nb1", std::nullopt);
    title.payload = parse(R"({"title":"T"})");
    EXPECT_EQ(sharedChangeToJson(title).dump(),
              R"({"entity":"notebook","id":"nb1","op":"upsert","payload":{"title":"T"}})");
}

TEST(SharedChangeFormat, ReadsAPullAnswer)
{
    // The fraction of rev is cut off, 42.9 giving 42. Of the four online entries only the object
    // with a text name survives; a numeric name, a bare string and an empty object are skipped
    // without failing the page.
    const SharedChangesPage page = sharedChangesPageFromJson(parse(
        R"({"rev":42.9,"more":1,"title":null,"role":"editor","items":[{"entity":"page","id":"p1"}],"you":"Ada",
            "online":[{"name":"Bea"},{"name":7},"Cy",{}]})"));
    EXPECT_EQ(page.rev, 42);
    EXPECT_FALSE(page.more); // only the literal true
    EXPECT_EQ(page.title, "");
    EXPECT_EQ(page.role, SharedRole::editor);
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.you, "Ada");
    EXPECT_EQ(page.online, QStringList{QStringLiteral("Bea")});

    const SharedChangesPage bare = sharedChangesPageFromJson(parse(R"({"rev":3,"items":[],"online":"x"})"));
    EXPECT_EQ(bare.role, SharedRole::viewer);
    EXPECT_TRUE(bare.online.isEmpty());
    EXPECT_FALSE(bare.you);

    // 1e400 is beyond a double and 18446744073709551615 is 2^64-1, beyond a signed 64-bit number;
    // both are refused instead of wrapping. One bad item rejects the whole page.
    for (const char* bad :
         {R"({"items":[]})", R"({"rev":"3","items":[]})", R"({"rev":1e400,"items":[]})", R"({"rev":1})",
          R"({"rev":1,"items":[1]})", R"({"rev":1,"items":[{"entity":"x","id":"y","rev":"2"}]})",
          R"({"rev":18446744073709551615,"items":[]})"})
        EXPECT_THROW(sharedChangesPageFromJson(parse(bad)), SharedAnswerError) << bad;
}

TEST(SharedChangeFormat, IncomingRowsKeepTheirLimitsInclusively)
{
    // The width is spliced in as text, so a case can use numbers such as 1e400 that no finite
    // double holds.
    const auto page = [](const char* width) {
        return pageRowFromJson(
            parse((std::string(R"({"id":"p1","notebookId":"x","pageIndex":0,"background":"blank",)") +
                   R"("backgroundAssetId":null,"backgroundPageNumber":null,"width":)" + width + R"(,"height":842})")
                      .c_str()));
    };
    const SharedChange pageChange = change("page", "p1", QStringLiteral("p1"));
    EXPECT_TRUE(pageChangeAcceptable(pageChange, page("20000")));
    for (const char* width : {"20000.5", "1e400", "-1e400", "0", "-5"})
        EXPECT_FALSE(pageChangeAcceptable(pageChange, page(width))) << width;
    // The width is legal here, so the refusal comes from the id: the change says p2, the row p1.
    EXPECT_FALSE(pageChangeAcceptable(change("page", "p2", QStringLiteral("p2")), page("500")));

    const auto stroke = [](const char* pageId, const char* width) {
        return strokeRowFromJson(parse((std::string(R"({"id":"s1","pageId":")") + pageId +
                                        R"(","zIndex":0,"tool":"pen","colorArgb":1,"baseWidth":)" + width +
                                        R"(,"points":"","penType":"fountain","lineStyle":"solid"})")
                                           .c_str()));
    };
    const SharedChange strokeChange = change("stroke", "s1", QStringLiteral("p1"));
    EXPECT_TRUE(strokeChangeAcceptable(strokeChange, stroke("p1", "1000")));
    EXPECT_FALSE(strokeChangeAcceptable(strokeChange, stroke("p1", "1000.5")));
    EXPECT_FALSE(strokeChangeAcceptable(strokeChange, stroke("p2", "2")));
    // A stroke change without a page id is refused too, even though its row names a page.
    EXPECT_FALSE(strokeChangeAcceptable(change("stroke", "s1", std::nullopt), stroke("p1", "2")));

    const auto text = [](const char* x) {
        return pageTextRowFromJson(
            parse((std::string(R"({"id":"t1","pageId":"p1","x":)") + x +
                   R"(,"y":0,"width":100,"body":"b","font":"f","fontSize":12,"colorArgb":1,"bold":false})")
                      .c_str()));
    };
    const SharedChange textChange = change("text", "t1", QStringLiteral("p1"));
    EXPECT_TRUE(textChangeAcceptable(textChange, text("-100000")));
    EXPECT_FALSE(textChangeAcceptable(textChange, text("100000.1")));
    EXPECT_FALSE(textChangeAcceptable(textChange, text("1e400")));
}

TEST(SharedChangeFormat, CommentTimesOutsideTheDateRangeAreTheEpoch)
{
    EXPECT_EQ(sharedCommentCreatedAtMs(parse(R"({"createdAt":1700000000000})")), 1700000000000);
    // This is the last accepted value; one millisecond more gives 0. The bounds are exclusive on
    // both sides, unlike the row limits above.
    EXPECT_EQ(sharedCommentCreatedAtMs(parse(R"({"createdAt":8639999999999999})")), 8639999999999999);
    for (const char* bad : {R"({"createdAt":1.5})", R"({"createdAt":"1"})", R"({})",
                            R"({"createdAt":8640000000000000})", R"({"createdAt":-8640000000000000})"})
        EXPECT_EQ(sharedCommentCreatedAtMs(parse(bad)), 0) << bad;
}
