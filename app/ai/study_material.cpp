/*
 * Converts study materials, source lists and summary options to JSON, reads materials and sources
 * back, and builds a StudyDoc from a stored row. Decoding passes values through small checked
 * readers that report a wrong shape as StudyFormatError, and studyDocsFromRows catches such errors
 * row by row. The encoders leave out many unset or default values, and the decoders fill in the
 * same defaults. Both sides spell the key names themselves, so a renamed key must change in both,
 * and stored texts would still carry the old one.
 */
#include "app/ai/study_material.h"

#include "app/core/rows/rows.h"
#include "app/planner/planner_model.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// Being noreturn, it lets readers use a value right after their check without an else branch.
[[noreturn]] void fail(const std::string& what)
{
    throw StudyFormatError(what);
}

// An explicit null counts as missing. The pointer refers into `object`, so it is valid only while
// that JSON tree lives and is not changed.
const Json* optionalMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// {"t": null} fails with the same message as an object without "t".
const Json& requiredMember(const Json& object, const char* key)
{
    const Json* value = optionalMember(object, key);
    if (!value)
        fail(std::string("missing \"") + key + "\"");
    return *value;
}

const Json& asObject(const Json& value, const char* what)
{
    if (!value.is_object())
        fail(std::string(what) + " is not an object");
    return value;
}

// The JSON type decides, not the value: 3 passes, while 3.0 is stored as a floating-point number
// and is refused.
bool isInteger(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned();
}

int readInt(const Json& value, const char* key)
{
    if (!isInteger(value))
        fail(std::string("\"") + key + "\" is not an integer");
    // Read as 64 bits first, so that 3000000000 is reported as out of range instead of being cut
    // down to an int.
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        fail(std::string("\"") + key + "\" is out of range");
    return int(number);
}

QString readText(const Json& value, const char* key)
{
    if (!value.is_string())
        fail(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

// Integers are accepted too, so a coordinate written as 1 reads as 1.0.
double readNumber(const Json& value, const char* key)
{
    if (!value.is_number())
        fail(std::string("\"") + key + "\" is not a number");
    return value.get<double>();
}

const Json& readArray(const Json& value, const char* key)
{
    if (!value.is_array())
        fail(std::string("\"") + key + "\" is not an array");
    return value;
}

// Only a missing or null value gives an empty result; a present value of the wrong type still
// throws.
std::optional<int> optionalInt(const Json& object, const char* key)
{
    const Json* value = optionalMember(object, key);
    return value ? std::optional<int>(readInt(*value, key)) : std::nullopt;
}

// Milliseconds are read as 64 bits, without the int range check of readInt. A value of 1500 means
// one and a half seconds.
std::optional<std::chrono::milliseconds> optionalMs(const Json& object, const char* key)
{
    const Json* value = optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!isInteger(*value))
        fail(std::string("\"") + key + "\" is not an integer");
    return std::chrono::milliseconds(value->get<std::int64_t>());
}

Json encodeRef(const SourceRef& ref)
{
    Json json = Json::object();
    json["t"] = ref.t.toStdString();
    json["s"] = ref.s;
    // Unset positions are left out rather than written as null, which keeps an absent position
    // distinct from position 0.
    if (ref.at)
        json["at"] = ref.at->count();
    if (ref.p)
        json["p"] = *ref.p;
    return json;
}

SourceRef decodeRef(const Json& value)
{
    const Json& json = asObject(value, "reference");
    SourceRef ref;
    ref.t = readText(requiredMember(json, "t"), "t");
    ref.s = readInt(requiredMember(json, "s"), "s");
    ref.at = optionalMs(json, "at");
    ref.p = optionalInt(json, "p");
    return ref;
}

// One unreadable reference fails the whole list; nothing is skipped.
QList<SourceRef> decodeRefs(const Json& value)
{
    QList<SourceRef> refs;
    for (const Json& element : readArray(value, "refs"))
        refs.append(decodeRef(element));
    return refs;
}

Json encodeRefs(const QList<SourceRef>& refs)
{
    Json array = Json::array();
    for (const SourceRef& ref : refs)
        array.push_back(encodeRef(ref));
    return array;
}

// `key` names the array in error messages, for the array itself and for each of its elements.
QStringList decodeTexts(const Json& value, const char* key)
{
    QStringList texts;
    for (const Json& element : readArray(value, key))
        texts.append(readText(element, key));
    return texts;
}

Json encodeTexts(const QStringList& texts)
{
    Json array = Json::array();
    for (const QString& text : texts)
        array.push_back(text.toStdString());
    return array;
}

std::string dateKey(const QDate& date)
{
    return formatDateKey(date).toStdString();
}

// Calls `read` for every element of the optional array `key` (missing or null: none).
template <class Read>
void forEachOptional(const Json& object, const char* key, Read read)
{
    if (const Json* value = optionalMember(object, key))
        for (const Json& element : readArray(*value, key))
            read(element);
}

} // namespace

// Keywords and sections are written even when empty, while the map, questions, cards, score and
// review appear only when there is something to store. The ordered JSON type keeps the keys in the
// order they are added here.
Json encodeStudyMaterial(const StudyMaterial& material)
{
    Json json = Json::object();
    json["v"] = 1;
    json["keywords"] = encodeTexts(material.keywords);
    Json sections = Json::array();
    for (const StudySection& section : material.sections) {
        Json s = Json::object();
        if (section.title)
            s["title"] = section.title->toStdString();
        if (section.s)
            s["s"] = *section.s;
        if (section.at)
            s["at"] = section.at->count();
        if (section.p)
            s["p"] = *section.p;
        // Written even when empty, because the decoder requires "points" in each section.
        s["points"] = encodeRefs(section.points);
        sections.push_back(std::move(s));
    }
    json["sections"] = std::move(sections);
    if (material.map) {
        Json nodes = Json::array();
        for (const ConceptNode& node : material.map->nodes) {
            // The JSON library turns a braced list into an object when each item is a pair that
            // starts with a string, as here.
            nodes.push_back(Json{{"id", node.id.toStdString()},
                                 {"label", node.label.toStdString()},
                                 {"x", node.x},
                                 {"y", node.y},
                                 {"level", node.level},
                                 {"refs", encodeRefs(node.refs)}});
        }
        Json edges = Json::array();
        for (const ConceptEdge& edge : material.map->edges) {
            Json e{{"from", edge.from.toStdString()}, {"to", edge.to.toStdString()}};
            // Written only when true; the decoder leaves a missing "cross" at false.
            if (edge.cross)
                e["cross"] = true;
            edges.push_back(std::move(e));
        }
        json["map"] = Json{{"nodes", std::move(nodes)}, {"edges", std::move(edges)}};
    }
    if (!material.questions.isEmpty()) {
        Json questions = Json::array();
        for (const QuizQuestion& question : material.questions) {
            Json q{{"q", question.q.toStdString()}, {"o", encodeTexts(question.o)}, {"a", question.a}};
            // An empty text is left out and comes back as the default empty string.
            if (!question.e.isEmpty())
                q["e"] = question.e.toStdString();
            if (question.w)
                q["w"] = encodeRef(*question.w);
            questions.push_back(std::move(q));
        }
        json["questions"] = std::move(questions);
    }
    if (!material.cards.isEmpty()) {
        Json cards = Json::array();
        for (const Flashcard& card : material.cards) {
            Json c{{"f", card.f.toStdString()}, {"b", card.b.toStdString()}};
            if (card.w)
                c["w"] = encodeRef(*card.w);
            // Step 0 is left out, and the decoder gives 0 to a card without "x" and "k", so the
            // value survives the round trip.
            if (card.x > 0)
                c["x"] = card.x;
            if (card.d)
                c["d"] = dateKey(*card.d);
            cards.push_back(std::move(c));
        }
        json["cards"] = std::move(cards);
    }
    if (material.score)
        json["score"] = Json{{"c", material.score->c}, {"t", material.score->t}};
    if (material.review)
        json["review"] =
            Json{{"x", material.review->x}, {"d", dateKey(material.review->d)}, {"l", dateKey(material.review->l)}};
    return json;
}

QString encodeStudyMaterialText(const StudyMaterial& material)
{
    return QString::fromStdString(encodeStudyMaterial(material).dump());
}

StudyMaterial decodeStudyMaterial(const QString& text)
{
    // With exceptions turned off, malformed text gives a discarded value, which is then reported
    // as StudyFormatError like other shape errors. `parsed` owns the tree that the references and
    // pointers below refer into, so it must outlive them.
    const Json parsed = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        fail("content is not JSON");
    const Json& json = asObject(parsed, "content");
    StudyMaterial material;
    if (const Json* keywords = optionalMember(json, "keywords"))
        material.keywords = decodeTexts(*keywords, "keywords");
    // The list itself may be missing, but a section that is present must have "points"; its title
    // and position are optional.
    forEachOptional(json, "sections", [&](const Json& element) {
        const Json& s = asObject(element, "section");
        StudySection section;
        if (const Json* title = optionalMember(s, "title"))
            section.title = readText(*title, "title");
        section.s = optionalInt(s, "s");
        section.at = optionalMs(s, "at");
        section.p = optionalInt(s, "p");
        section.points = decodeRefs(requiredMember(s, "points"));
        material.sections.append(std::move(section));
    });
    // A material may have no map, but a map that is present needs both "nodes" and "edges", even
    // if they are empty arrays.
    if (const Json* map = optionalMember(json, "map")) {
        const Json& m = asObject(*map, "map");
        ConceptMap conceptMap;
        for (const Json& element : readArray(requiredMember(m, "nodes"), "nodes")) {
            const Json& n = asObject(element, "node");
            ConceptNode node;
            node.id = readText(requiredMember(n, "id"), "id");
            node.label = readText(requiredMember(n, "label"), "label");
            node.x = readNumber(requiredMember(n, "x"), "x");
            node.y = readNumber(requiredMember(n, "y"), "y");
            node.level = readInt(requiredMember(n, "level"), "level");
            if (const Json* refs = optionalMember(n, "refs"))
                node.refs = decodeRefs(*refs);
            conceptMap.nodes.append(std::move(node));
        }
        for (const Json& element : readArray(requiredMember(m, "edges"), "edges")) {
            const Json& e = asObject(element, "edge");
            ConceptEdge edge;
            edge.from = readText(requiredMember(e, "from"), "from");
            edge.to = readText(requiredMember(e, "to"), "to");
            // A missing flag means false, but a present one of another type, such as 1, is an
            // error.
            if (const Json* cross = optionalMember(e, "cross")) {
                if (!cross->is_boolean())
                    fail("\"cross\" is not a boolean");
                edge.cross = cross->get<bool>();
            }
            conceptMap.edges.append(std::move(edge));
        }
        material.map = std::move(conceptMap);
    }
    // The question, its options and the answer index are required, while the explanation text "e"
    // and the reference "w" may be missing.
    forEachOptional(json, "questions", [&](const Json& element) {
        const Json& q = asObject(element, "question");
        QuizQuestion question;
        question.q = readText(requiredMember(q, "q"), "q");
        question.o = decodeTexts(requiredMember(q, "o"), "o");
        question.a = readInt(requiredMember(q, "a"), "a");
        if (const Json* e = optionalMember(q, "e"))
            question.e = readText(*e, "e");
        if (const Json* w = optionalMember(q, "w"))
            question.w = decodeRef(*w);
        material.questions.append(std::move(question));
    });
    forEachOptional(json, "cards", [&](const Json& element) {
        const Json& c = asObject(element, "card");
        Flashcard card;
        card.f = readText(requiredMember(c, "f"), "f");
        card.b = readText(requiredMember(c, "b"), "b");
        if (const Json* w = optionalMember(c, "w"))
            card.w = decodeRef(*w);
        // The step comes from a numeric "x" if there is one. Otherwise a true "k" counts as step
        // 1, and anything else as 0.
        int step = 0;
        if (const Json* x = optionalMember(c, "x"); x && x->is_number()) {
            // The fraction is dropped and the value limited while it is still a double, since
            // converting a double beyond the int range is undefined. An "x" of 3.7 gives 3; 99
            // becomes 6 here and 5 after the final clamp; -4 becomes -1 and then 0.
            const double value = std::trunc(x->get<double>());
            step = int(std::clamp(value, -1.0, 6.0));
        } else if (const Json* known = optionalMember(c, "k"); known && known->is_boolean() && known->get<bool>()) {
            step = 1;
        }
        card.x = std::clamp(step, 0, 5);
        // An unreadable date leaves the card without one instead of failing the material.
        if (const Json* d = optionalMember(c, "d"))
            card.d = parseDateKey(*d);
        material.cards.append(std::move(card));
    });
    if (const Json* score = optionalMember(json, "score")) {
        const Json& s = asObject(*score, "score");
        material.score = QuizScore{readInt(requiredMember(s, "c"), "c"), readInt(requiredMember(s, "t"), "t")};
    }
    if (const Json* review = optionalMember(json, "review")) {
        const Json& r = asObject(*review, "review");
        // Subscripting a const JSON object with a missing key is undefined, so contains is asked
        // first. The null used instead makes parseDateKey return nothing.
        const auto due = parseDateKey(r.contains("d") ? r["d"] : Json());
        const auto last = parseDateKey(r.contains("l") ? r["l"] : Json());
        // A schedule needs both dates; without either it is dropped and the rest of the material
        // is kept. "x" is read only then, with 0 for a missing value, but a non-integer "x" still
        // throws.
        if (due && last)
            material.review = ReviewSchedule{optionalInt(r, "x").value_or(0), *due, *last};
    }
    return material;
}

// The kind is stored by its name from aiSourceKindNames, the same table studySourceFromJson looks
// it up in, so renaming an entry makes sources stored under the old name unreadable.
Json studySourceToJson(const StudySource& source)
{
    Json json{{"id", source.id.toStdString()},
              {"kind", enumName(aiSourceKindNames, source.kind).toStdString()},
              {"title", source.title.toStdString()}};
    if (source.typed)
        json["typed"] = true;
    return json;
}

// The id and a known kind are required. A missing title stays empty, and a "typed" that is not a
// boolean counts as false instead of failing.
StudySource studySourceFromJson(const Json& value)
{
    const Json& json = asObject(value, "source");
    StudySource source;
    source.id = readText(requiredMember(json, "id"), "id");
    const QString kind = readText(requiredMember(json, "kind"), "kind");
    const auto member = enumMember(aiSourceKindNames, kind);
    if (!member)
        fail("unknown source kind " + kind.toStdString());
    source.kind = *member;
    if (const Json* title = optionalMember(json, "title"))
        source.title = readText(*title, "title");
    if (const Json* typed = optionalMember(json, "typed"))
        source.typed = typed->is_boolean() && typed->get<bool>();
    return source;
}

// An empty list becomes "[]", which studyDocFromRow accepts as a document without sources.
QString encodeStudySourcesText(const QList<StudySource>& sources)
{
    Json array = Json::array();
    for (const StudySource& source : sources)
        array.push_back(studySourceToJson(source));
    return QString::fromStdString(array.dump());
}

// The columns are checked in turn and the first unreadable one throws, so no partly filled
// document is returned.
StudyDoc studyDocFromRow(const StudyDocRow& row)
{
    StudyDoc doc;
    doc.id = row.id;
    doc.title = row.title;
    const auto kind = enumMember(aiOutputKindNames, row.kind);
    if (!kind)
        fail("unknown kind " + row.kind.toStdString());
    doc.kind = *kind;
    const auto engine = enumMember(generationEngineNames, row.engine);
    if (!engine)
        fail("unknown engine " + row.engine.toStdString());
    doc.engine = *engine;
    const Json sources = Json::parse(row.sources.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (sources.is_discarded() || !sources.is_array())
        fail("sources are not a JSON array");
    for (const Json& source : sources)
        doc.sources.append(studySourceFromJson(source));
    doc.content = decodeStudyMaterial(row.content);
    doc.createdAt = row.createdAt;
    return doc;
}

QList<StudyDoc> studyDocsFromRows(const QList<StudyDocRow>& rows,
                                  const std::function<void(std::exception_ptr)>& skipped, const std::stop_token& stop)
{
    QList<StudyDoc> docs;
    docs.reserve(rows.size());
    for (const StudyDocRow& row : rows) {
        // Checked between rows, so a row already being read is finished and the documents gathered
        // so far are returned.
        if (stop.stop_requested())
            break;
        try {
            // Catching std::exception covers StudyFormatError as well as errors thrown by the JSON
            // library.
            docs.append(studyDocFromRow(row));
        } catch (const std::exception&) {
            // An empty `skipped` is allowed and drops the row silently. current_exception has to
            // be called inside the handler; it keeps the exception's real type for the receiver.
            if (skipped)
                skipped(std::current_exception());
        }
    }
    return docs;
}

// Returns nothing for a value that is not a text or not three numbers joined by dashes; it does
// not throw for them. Leading zeros are not required, so "2024-1-5" is read as well.
std::optional<QDate> parseDateKey(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(value.get<std::string>()).split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        // At most nine digits keeps toInt within range, as 999999999 still fits an int. Signs,
        // spaces and non-ASCII digits are refused, and so is a time after the day.
        if (part.isEmpty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        numbers[i] = part.toInt();
    }
    // Counting from the first of January makes excess months and days carry over. "2024-13-01"
    // adds 12 months and gives 2025-01-01; "2024-02-30" adds 29 days to 1 February and gives
    // 2024-03-01. Setting the day last keeps addMonths from shortening it to fit a month. Year 0
    // does not exist in QDate, so it yields an invalid date and no result.
    const QDate date = QDate(numbers[0], 1, 1).addMonths(numbers[1] - 1).addDays(numbers[2] - 1);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

Json encodeSummaryOptions(const SummaryOptions& options)
{
    return Json{{"length", options.length}, {"depth", options.depth}};
}

} // namespace brivane
