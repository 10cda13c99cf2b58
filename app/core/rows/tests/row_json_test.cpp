// Row JSON: key order, null entries, Base64 bytes, millisecond instants, integers told apart
// from reals, and the errors of the JSON constructors under both serializers.

#include "app/core/rows/rows.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Reads the keys in the object's own iteration order, so comparing the result with a list checks
// the order as well as which keys are there.
std::vector<std::string> keysOf(const RowJson& json)
{
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    return keys;
}

// Returns a fresh, valid page each time, so a test may change its copy freely. The width is
// written as the integer 595 and the height as 842.5, so a real column is read from both sorts of
// number.
RowJson pageJson()
{
    return RowJson::parse(R"({"id": "p1", "notebookId": "n1", "pageIndex": 2, "background": "ruled",
                              "backgroundAssetId": null, "backgroundPageNumber": null, "width": 595, "height": 842.5})");
}

// Only RowJsonException is caught; an exception of another type leaves the function and fails the
// calling test by itself.
RowJsonFailure failureOf(const std::function<void()>& build)
{
    try {
        build();
    } catch (const RowJsonException& e) {
        return e.kind();
    }
    // ADD_FAILURE records the failure without returning, which FAIL() could not do in a function
    // with a result. The value returned next is a filler: even a case that expects `type` still
    // fails through the recorded failure.
    ADD_FAILURE() << "the row was built";
    return RowJsonFailure::type;
}

// Only the points vary between tests. The colour -16777216 is 0xFF000000 read as a signed 32-bit
// number.
StrokeRow stroke(QByteArray points)
{
    return StrokeRow{.id = "s1",
                     .pageId = "p1",
                     .zIndex = 1,
                     .tool = "pen",
                     .colorArgb = -16777216,
                     .baseWidth = 2.0,
                     .points = std::move(points),
                     .penType = "fountain",
                     .lineStyle = "solid"};
}

TEST(RowToJson, KeepsKeysInFieldOrderWithNullEntries)
{
    const PageRow page = pageRowFromJson(pageJson());
    const RowJson json = pageRowToJson(page, rowJsonSerializer());
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"id", "notebookId", "pageIndex", "background", "backgroundAssetId",
                                        "backgroundPageNumber", "width", "height"}));
    EXPECT_TRUE(json["backgroundAssetId"].is_null());
    EXPECT_TRUE(json["pageIndex"].is_number_integer());
    EXPECT_TRUE(json["width"].is_number_float()); // a real stays a real, 595 as 595.0
    // The two raw literals join into one compact text, so this pins order, nulls and number format
    // at once.
    EXPECT_EQ(json.dump(),
              R"({"id":"p1","notebookId":"n1","pageIndex":2,"background":"ruled",)"
              R"("backgroundAssetId":null,"backgroundPageNumber":null,"width":595.0,"height":842.5})");

    const FolderRow folder{.id = "f", .name = "n", .createdAt = QDateTime::fromMSecsSinceEpoch(-2500)};
    const RowJson folderJson = folderRowToJson(folder);
    // The folder was built without a parent. Its key must still be written, and contains() tells a
    // null entry from one left out.
    EXPECT_TRUE(folderJson.contains("parentId"));
    EXPECT_TRUE(folderJson["parentId"].is_null());
    EXPECT_EQ(folderJson["createdAt"], -2500); // an instant before 1970 is negative

    // InkChange uses the column name page_id as its key, where the page row above uses camelCase.
    EXPECT_EQ(inkChangeToJson(InkChange{.pageId = "p1", .version = 3}).dump(), R"({"page_id":"p1","version":3})");
    EXPECT_EQ(ftsRowToJson(PdfTextFt{.body = "x"}).dump(), R"({"body":"x"})");
    // Fields the initializer leaves out, applying and rev, come out as 0 and not as null.
    EXPECT_EQ(plannerSyncDataToJson(PlannerSyncData{.id = 1, .enabled = 1}).dump(),
              R"({"id":1,"enabled":1,"applying":0,"rev":0})");
}

TEST(RowToJson, WritesBytesAsBase64OnlyUnderTheRowJsonSerializer)
{
    // The length 3 is needed because the zero byte would otherwise end the literal after one byte.
    // The bits of 01 00 ff regroup into the six-bit values 0, 16, 3 and 63, which Base64 writes as
    // A, Q, D and /.
    const StrokeRow row = stroke(QByteArray("\x01\x00\xff", 3));
    EXPECT_EQ(strokeRowToJson(row, rowJsonSerializer())["points"], "AQD/");
    // With no serializer named, bytes become a list of unsigned numbers, so ff is 255 and not -1.
    EXPECT_EQ(strokeRowToJson(row)["points"], RowJson::parse("[1, 0, 255]"));
    // strokeRowFromJson is given no serializer and still reads Base64, while strokeRowToJson
    // without one writes a list. A round trip therefore has to name rowJsonSerializer() when
    // writing.
    EXPECT_EQ(strokeRowFromJson(strokeRowToJson(row, rowJsonSerializer())), row);

    const StrokeRow empty = stroke(QByteArray());
    const RowJson emptyJson = strokeRowToJson(empty, rowJsonSerializer());
    // Empty bytes are written as an empty string and not as null, which matters because points is
    // a required field.
    EXPECT_EQ(emptyJson["points"], "");
    EXPECT_EQ(strokeRowFromJson(emptyJson).points, QByteArray());

    // Rows without bytes give the same JSON under both serializers.
    const PageRow page = pageRowFromJson(pageJson());
    // JSON equality treats 595 and 595.0 as the same number, so this compares values only; the
    // dump in the first test pins how reals are printed.
    EXPECT_EQ(pageRowToJson(page), pageRowToJson(page, rowJsonSerializer()));
}

TEST(RowFromJson, TheRowJsonSerializerIsLenientAboutNumbers)
{
    // The same object is changed step by step, so each check sees the edits made before it.
    RowJson json = pageJson();
    EXPECT_EQ(pageRowFromJson(json).width, 595.0);
    json["pageIndex"] = 2.9;
    EXPECT_EQ(pageRowFromJson(json).pageIndex, 2);
    // Fractions are cut toward zero: -2.9 gives -2, where rounding down would give -3, just as 2.9
    // gives 2 and not 3.
    json["pageIndex"] = -2.9;
    EXPECT_EQ(pageRowFromJson(json).pageIndex, -2);
    json["pageIndex"] = 5.0;
    EXPECT_EQ(pageRowFromJson(json).pageIndex, 5);
    // An optional key that is missing reads like a null one. A missing required key fails, as the
    // "missing id" case below shows.
    json.erase("backgroundAssetId");
    EXPECT_EQ(pageRowFromJson(json).backgroundAssetId, std::nullopt);
    json["extra"] = "ignored";
    EXPECT_NO_THROW(pageRowFromJson(json));
}

TEST(RowFromJson, TheDefaultSerializerWantsIntegersAndAcceptsIsoDates)
{
    RowJson subject = RowJson::parse(R"({"id": "s1", "name": "Maths", "colorArgb": 5, "createdAt": 1000})");
    EXPECT_EQ(subjectRowFromJson(subject).createdAt, QDateTime::fromMSecsSinceEpoch(1000));
    EXPECT_EQ(subjectRowFromJson(subject).folderId, std::nullopt);
    // The Z marks UTC and .250 is kept as 250 ms. QDateTime compares instants, so the time zone
    // each side is expressed in does not matter.
    subject["createdAt"] = "2024-03-05T14:07:09.250Z";
    EXPECT_EQ(subjectRowFromJson(subject).createdAt, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC));
    // 5.0 is whole but stored as a real, which is enough for a type failure here; the page row
    // above takes 5.0 as 5.
    subject["colorArgb"] = 5.0;
    EXPECT_EQ(failureOf([&] { subjectRowFromJson(subject); }), RowJsonFailure::type);
}

TEST(RowFromJson, FailsWithTheErrorOfTheFirstBadField)
{
    // Each case spoils one field of an otherwise valid row, so the failure kind can come from that
    // field alone. The name is printed when a case fails.
    struct Case {
        const char* name;
        std::function<void()> build;
        RowJsonFailure failure;
    };
    const auto page = [](const char* key, RowJson value) {
        RowJson json = pageJson();
        json[key] = std::move(value);
        // The JSON is captured by copy because the closure runs in the loop at the end, long after
        // this local is gone.
        return [json] { pageRowFromJson(json); };
    };
    const auto withoutId = [] {
        RowJson json = pageJson();
        json.erase("id");
        pageRowFromJson(json);
    };
    const auto strokePoints = [](RowJson points) {
        // The stroke is written as Base64 first, so every field except the replaced points is
        // already in the form strokeRowFromJson reads.
        RowJson json = strokeRowToJson(stroke(QByteArray("\x01", 1)), rowJsonSerializer());
        json["points"] = std::move(points);
        return [json] { strokeRowFromJson(json); };
    };
    const auto subjectAt = [](RowJson at) {
        RowJson json = RowJson::parse(R"({"id": "s1", "name": "Maths", "colorArgb": 5})");
        json["createdAt"] = std::move(at);
        return [json] { subjectRowFromJson(json); };
    };
    const auto textBold = [](RowJson bold) {
        RowJson json = RowJson::parse(R"({"id": "t", "pageId": "p", "x": 0, "y": 0, "width": 10, "body": "b",
                                          "font": "sans", "fontSize": 12, "colorArgb": 0})");
        json["bold"] = std::move(bold);
        return [json] { pageTextRowFromJson(json); };
    };
    const auto audioAt = [](RowJson at) {
        return [at] { strokeAudioRowFromJson(RowJson{{"strokeId", "s"}, {"recordingId", "r"}, {"atMs", at}}); };
    };
    // A wrong sort of JSON value gives `type`, a number beyond the limits `range`, and unreadable
    // text `format`; a fractional instant also gives `format` here. The largest instant is
    // 8,640,000,000,000,000 ms, which is 100,000,000 days of 86,400,000 ms, so the case is one
    // millisecond over. 1 << 63 is one more than the largest signed 64-bit integer.
    const std::vector<Case> cases{
        {"missing id", withoutId, RowJsonFailure::type},
        {"null width", page("width", nullptr), RowJsonFailure::type},
        {"text page index", page("pageIndex", "2"), RowJsonFailure::type},
        {"huge page index", page("pageIndex", 1e300), RowJsonFailure::range},
        {"bold of 1", textBold(1), RowJsonFailure::type},
        {"points not Base64", strokePoints("!!!"), RowJsonFailure::format},
        {"points as a list", strokePoints(RowJson::array()), RowJsonFailure::type},
        {"instant too large", subjectAt(8'640'000'000'000'001), RowJsonFailure::range},
        {"instant as a real", subjectAt(999.9), RowJsonFailure::format},
        {"instant not a date", subjectAt("yesterday"), RowJsonFailure::format},
        {"integer beyond 64 bits", audioAt(RowJson(std::uint64_t(1) << 63)), RowJsonFailure::range},
        {"not an object", [] { pageRowFromJson(RowJson::array()); }, RowJsonFailure::type},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.build), c.failure) << c.name;
}

TEST(RowJsonSerializer, ConvertsSingleValues)
{
    const RowJsonSerializer& s = rowJsonSerializer();
    EXPECT_EQ(s.encodeRowJsonValue(QByteArray("hello")), "aGVsbG8=");
    EXPECT_EQ(s.encodeRowJsonValue(QDateTime::fromMSecsSinceEpoch(1234)), 1234);
    EXPECT_TRUE(s.encodeRowJsonValue(std::monostate{}).is_null());
    // This serializer cuts 999.9 to 999, while subjectRowFromJson refuses the same number with a
    // format failure.
    EXPECT_EQ(std::get<QDateTime>(s.decodeRowJsonValue(999.9, ColumnKind::dateTime, false)),
              QDateTime::fromMSecsSinceEpoch(999));
    // The limit itself is accepted, so the range is inclusive; the next check goes one past the
    // upper end.
    EXPECT_EQ(std::get<QDateTime>(s.decodeRowJsonValue(-8'640'000'000'000'000, ColumnKind::dateTime, false))
                  .toMSecsSinceEpoch(),
              -8'640'000'000'000'000);
    EXPECT_THROW(s.decodeRowJsonValue(8'640'000'000'000'001, ColumnKind::dateTime, false), RowJsonException);
    EXPECT_THROW(s.decodeRowJsonValue("1000", ColumnKind::dateTime, false), RowJsonException);
    // The last argument says whether null is allowed: null throws when it is false and becomes
    // std::monostate when it is true.
    EXPECT_THROW(s.decodeRowJsonValue(nullptr, ColumnKind::text, false), RowJsonException);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.decodeRowJsonValue(nullptr, ColumnKind::text, true)));
    EXPECT_EQ(std::get<QByteArray>(s.decodeRowJsonValue("aGVsbG8=", ColumnKind::bytes, false)), QByteArray("hello"));
    // The integer 3 must arrive as a double, since std::get<double> throws if the variant holds an
    // integer.
    EXPECT_EQ(std::get<double>(defaultValueSerializer().fromJson(3, ColumnKind::real, false)), 3.0);
}

// Bytes are read by a decoder of their own for speed; whatever the text, the result must be the
// one Qt's strict decoder gives, bytes or a format failure.
TEST(RowJsonSerializer, ReadsBase64ExactlyAsQtsStrictDecoder)
{
    QByteArray blob;
    // 37 is odd, so any 256 steps in a row give each byte value once. 1920 is 3 * 640, so the
    // Base64 text is 2560 characters without padding.
    for (int i = 0; i < 1920; ++i)
        blob.append(char((i * 37 + 11) & 0xff));
    // No outcomes are listed, because Qt decides each one. In "QR==" the R is 17, or 010001, so
    // bits that no byte uses are not zero. The literal before "AA" is split because a hex escape
    // would swallow the following A's, and the last text needs its length to keep the zero byte.
    const std::vector<QByteArray> texts{"",
                                        "AQD/",
                                        "aGVsbG8=",
                                        "aGVsbA==",
                                        "QR==",
                                        "QUJ=",
                                        blob.toBase64(),
                                        "aGVsbG8",
                                        "aGVsbA",
                                        "aGVs bG8=",
                                        "aGVs\nbG8=",
                                        " aGVsbG8=",
                                        "aGVsbG8= ",
                                        "====",
                                        "A===",
                                        "AA=A",
                                        "aGVsbG8==",
                                        "QQ==QQ==",
                                        "aGVsbG8-",
                                        "aGVs_bG8",
                                        "ab=c",
                                        "\xc3\xa9"
                                        "AA",
                                        QByteArray("AAAA\0AAA", 8)};
    const RowJsonSerializer& serializer = rowJsonSerializer();
    for (const QByteArray& text : texts) {
        // Without the abort flag Qt skips characters outside the alphabet, and the malformed texts
        // would not be reported as errors.
        const auto qt = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        const RowJson json = text.toStdString();
        if (qt.decodingStatus == QByteArray::Base64DecodingStatus::Ok)
            EXPECT_EQ(std::get<QByteArray>(serializer.decodeRowJsonValue(json, ColumnKind::bytes, false)), qt.decoded)
                << text.constData();
        else
            EXPECT_EQ(failureOf([&] { serializer.decodeRowJsonValue(json, ColumnKind::bytes, false); }),
                      RowJsonFailure::format)
                << text.constData();
    }
}

TEST(RowJson, SurvivesARoundTripWithFractionsOfASecond)
{
    const SharedCommentRow comment{.id = "c",
                                   .notebookId = "n",
                                   .pageId = "p",
                                   .memberId = "m",
                                   .author = "A",
                                   .body = "b",
                                   .createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123),
                                   .seen = false};
    EXPECT_EQ(SharedCommentRow::fromJson(comment.toJson()), comment);
    // The instant is one millisecond before 1970, and the fields not named here keep their
    // defaults.
    const NotebookVersionRow version{.id = "v",
                                     .notebookId = "n",
                                     .createdAt = QDateTime::fromMSecsSinceEpoch(-1),
                                     .hash = "h",
                                     .data = QByteArray(300, '\x7f')};
    EXPECT_EQ(NotebookVersionRow::fromJson(version.toJson(rowJsonSerializer()), rowJsonSerializer()), version);
}

} // namespace
} // namespace brivane
