/*
 * Turns the model's JSON text into a StudyMaterial. parseStudyReply parses the text, reads the
 * keywords and hands the rest to the parser for the prompt's kind. The helpers answer a missing or
 * wrongly typed value with null, an empty string or an empty list, so the parsers can chain
 * lookups and skip bad entries without testing each level. References to passages are resolved
 * against the prompt's bundle, which is why the same prompt that produced the request has to be
 * passed in.
 */
#include "app/ai/study_reply.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// The result refers either into the given object or to one shared null, so it must not outlive
// that object. A null result can be passed in again, which makes nested lookups work when an outer
// level is absent.
const Json& memberOrNull(const Json& object, const char* key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

// Builds a key for comparing questions, not text to show. Each run of characters that are neither
// letters nor digits becomes one space, so "What is DNA?" and "what is: DNA" both become "what is
// dna". Accented letters count as letters and stay distinct.
QString normalised(const QString& text)
{
    static const QRegularExpression notWord(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return text.toLower().replace(notWord, QStringLiteral(" ")).trimmed();
}

std::optional<SourceRef> firstRef(const StudyPrompt& prompt, const Json& refs)
{
    const QList<SourceRef> resolved = resolvePassageRefs(prompt.bundle, refs);
    return resolved.isEmpty() ? std::nullopt : std::optional<SourceRef>(resolved.front());
}

} // namespace

// A value that is not a string gives an empty text, even a number such as 1945, and callers treat
// empty as missing.
QString cleanReplyText(const Json& value)
{
    if (!value.is_string())
        return {};
    return collapseWhiteSpace(QString::fromStdString(value.get<std::string>()));
}

const Json& listOrEmpty(const Json& value)
{
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

// Duplicates are found without regard to case and the first spelling wins: "DNA", "dna", "Cell"
// gives "DNA", "Cell". Unlike the other parsers it accepts an empty result, because material
// without keywords is still usable.
QStringList parseKeywords(const Json& value)
{
    QStringList keywords;
    QSet<QString> seen;
    for (const Json& element : listOrEmpty(value)) {
        const QString keyword = cleanReplyText(element);
        if (keyword.isEmpty() || seen.contains(keyword.toLower()))
            continue;
        seen.insert(keyword.toLower());
        keywords.append(keyword);
        if (keywords.size() == kMaxKeywords)
            break;
    }
    return keywords;
}

QList<Flashcard> parseFlashcards(const StudyPrompt& prompt, const Json& value)
{
    QList<Flashcard> cards;
    QSet<QString> fronts;
    for (const Json& element : listOrEmpty(value)) {
        if (!element.is_object())
            continue;
        Flashcard card;
        card.f = cleanReplyText(memberOrNull(element, "front"));
        card.b = cleanReplyText(memberOrNull(element, "back"));
        // The front alone identifies a card, so a second card with the same front is dropped even
        // if its back differs. A front is recorded only after this check, so a card without a back
        // does not block a complete one later on.
        if (card.f.isEmpty() || card.b.isEmpty() || fronts.contains(card.f.toLower()))
            continue;
        fronts.insert(card.f.toLower());
        card.w = firstRef(prompt, memberOrNull(element, "refs"));
        cards.append(std::move(card));
        if (cards.size() == kMaxFlashcards)
            break;
    }
    if (cards.isEmpty())
        throw ReplyFormatError("Nessuna flashcard");
    return cards;
}

// Sorts valid questions into new ones and repeats of those to avoid, and falls back on the repeats
// when few new ones came. Options are shuffled here so that the correct position does not depend
// on the model's habits.
QList<QuizQuestion> parseQuizQuestions(const StudyPrompt& prompt, const Json& value)
{
    QSet<QString> avoided;
    for (const QString& entry : prompt.avoid)
        avoided.insert(normalised(entry));
    QList<QuizQuestion> result;
    QList<QuizQuestion> repeats;
    QSet<QString> taken;
    for (const Json& element : listOrEmpty(value)) {
        if (!element.is_object())
            continue;
        const QString question = cleanReplyText(memberOrNull(element, "question"));
        QStringList options;
        for (const Json& option : listOrEmpty(memberOrNull(element, "options")))
            options.append(cleanReplyText(option));
        const Json& answer = memberOrNull(element, "answer");
        if (question.isEmpty() || options.size() < 3 || options.size() > 5)
            continue;
        // One empty or duplicate option rejects the whole question. Removing just that option
        // would shift the ones after it, and the answer index would then point at the wrong text.
        bool usable = true;
        QSet<QString> lowered;
        for (const QString& option : options) {
            if (option.isEmpty() || lowered.contains(option.toLower()))
                usable = false;
            lowered.insert(option.toLower());
        }
        // The type is checked before the value is read, since reading a string as a number would
        // throw. A fractional type is refused too, so 2.0 is not accepted as 2.
        if (!usable || !(answer.is_number_integer() || answer.is_number_unsigned()))
            continue;
        const auto correct = answer.get<std::int64_t>();
        if (correct < 0 || correct >= options.size())
            continue;
        const QString key = normalised(question);
        if (taken.contains(key))
            continue;
        // Recorded only once the question has passed all checks, so a broken copy does not keep
        // out a valid one that follows.
        taken.insert(key);

        // Shuffles indices rather than texts so that the correct one can be followed. With options
        // A, B, C, D, correct index 2 and the order 2, 0, 3, 1, the stored options are C, A, D, B
        // and the stored answer is 0.
        std::vector<int> order(options.size());
        std::iota(order.begin(), order.end(), 0);
        // Advances the generator shared through the prompt, although the prompt itself is const.
        // With a fixed seed, the result therefore depends on how many questions were shuffled
        // before this one.
        std::shuffle(order.begin(), order.end(), *prompt.random);
        QuizQuestion entry;
        entry.q = question;
        for (int position = 0; position < int(order.size()); ++position) {
            entry.o.append(options[order[position]]);
            if (order[position] == correct)
                entry.a = position;
        }
        entry.e = cleanReplyText(memberOrNull(element, "explanation"));
        entry.w = firstRef(prompt, memberOrNull(element, "refs"));
        if (avoided.contains(key)) {
            repeats.append(std::move(entry));
        } else {
            result.append(std::move(entry));
            if (result.size() == kMaxQuizQuestions)
                break;
        }
    }
    // With fewer than three new questions, up to three repeats are added: one new and four
    // repeated give a quiz of four. An error follows only if there were no valid questions of
    // either sort.
    if (result.size() < 3)
        result.append(repeats.mid(0, 3));
    if (result.isEmpty())
        throw ReplyFormatError("Nessuna domanda");
    return result;
}

ConceptMapLayout layoutConceptMap(const QList<int>& detailCounts)
{
    ConceptMapLayout layout;
    const qsizetype topics = detailCounts.size();
    if (topics == 0)
        return layout;
    const double step = 2 * std::numbers::pi / double(topics);
    // A fan takes at most 80 percent of its topic's sector, which leaves a gap to the neighbours,
    // and at most 1.2 radians. Six topics have a step of about 1.05 and a spread of about 0.84;
    // with four, the step is 1.57 and the cap of 1.2 applies.
    const double spread = std::min(0.8 * step, 1.2);
    for (qsizetype k = 0; k < topics; ++k) {
        const double theta = double(k) * step - std::numbers::pi / 2;
        layout.topics.append(QPointF(300 * std::cos(theta), 300 * std::sin(theta)));
        QList<QPointF> details;
        const int n = detailCounts[k];
        for (int a = 0; a < n; ++a) {
            // A single detail sits straight behind its topic, which also avoids dividing by zero.
            // Three details with a spread of 1.2 lie at -0.6, 0 and +0.6 radians from the topic's
            // direction.
            const double angle = n == 1 ? theta : theta + a * spread / (n - 1) - spread / 2;
            details.append(QPointF(560 * std::cos(angle), 560 * std::sin(angle)));
        }
        // Appended even when empty, so that details[k] belongs to topics[k].
        layout.details.append(std::move(details));
    }
    return layout;
}

// Compares labels without regard to case. If several nodes share a label, the earliest in the list
// wins, so the centre comes before topics and details.
std::optional<QString> labelToNodeId(const QList<ConceptNode>& nodes, const Json& value)
{
    const QString label = cleanReplyText(value).toLower();
    if (label.isEmpty())
        return std::nullopt;
    for (const ConceptNode& node : nodes)
        if (node.label.toLower() == label)
            return node.id;
    return std::nullopt;
}

// Works in three passes: filter the topics and details, lay out what is left, then create nodes
// and edges. The filtering comes first because the angles depend on the final counts; dropping a
// topic afterwards would leave a hole in the circle.
ConceptMap parseConceptMap(const StudyPrompt& prompt, const Json& reply)
{
    const Json& center = memberOrNull(reply, "center");
    const QString centerLabel = cleanReplyText(memberOrNull(center, "label"));
    if (!center.is_object() || centerLabel.isEmpty())
        throw ReplyFormatError("Mappa senza centro");

    // Points into the reply instead of copying it, so these entries are valid only while the reply
    // exists and is not modified.
    struct Topic {
        const Json* json;
        QList<const Json*> details;
    };
    QList<Topic> topics;
    for (const Json& element : listOrEmpty(memberOrNull(reply, "topics"))) {
        if (!element.is_object() || cleanReplyText(memberOrNull(element, "label")).isEmpty())
            continue;
        Topic topic{&element, {}};
        for (const Json& detail : listOrEmpty(memberOrNull(element, "details"))) {
            if (detail.is_object() && !cleanReplyText(memberOrNull(detail, "label")).isEmpty())
                topic.details.append(&detail);
            if (topic.details.size() == kMaxTopicDetails)
                break;
        }
        topics.append(std::move(topic));
        if (topics.size() == kMaxMapTopics)
            break;
    }
    if (topics.isEmpty())
        throw ReplyFormatError("Mappa senza argomenti");

    QList<int> counts;
    for (const Topic& topic : topics)
        counts.append(int(topic.details.size()));
    const ConceptMapLayout layout = layoutConceptMap(counts);

    ConceptMap map;
    const auto addNode = [&](const Json& json, QPointF at, int level) {
        ConceptNode node;
        // The id is the node's index at the moment it is added: the centre is n0, the first topic
        // n1 and its first detail n2. Ids stay unique because nodes are only ever appended.
        node.id = QStringLiteral("n%1").arg(map.nodes.size());
        node.label = cleanReplyText(memberOrNull(json, "label"));
        node.x = at.x();
        node.y = at.y();
        node.level = level;
        node.refs = resolvePassageRefs(prompt.bundle, memberOrNull(json, "refs"), 3);
        map.nodes.append(node);
        return node.id;
    };
    const QString root = addNode(center, QPointF(0, 0), 0);
    for (qsizetype t = 0; t < topics.size(); ++t) {
        const QString topicId = addNode(*topics[t].json, layout.topics[t], 1);
        map.edges.append({root, topicId, false});
        for (qsizetype d = 0; d < topics[t].details.size(); ++d) {
            const QString detailId = addNode(*topics[t].details[d], layout.details[t][d], 2);
            map.edges.append({topicId, detailId, false});
        }
    }
    int links = 0;
    for (const Json& element : listOrEmpty(memberOrNull(reply, "links"))) {
        // Counts accepted links only, so links with unknown labels or duplicates do not use up the
        // limit.
        if (links == kMaxCrossLinks)
            break;
        if (!element.is_object())
            continue;
        const auto from = labelToNodeId(map.nodes, memberOrNull(element, "from"));
        const auto to = labelToNodeId(map.nodes, memberOrNull(element, "to"));
        if (!from || !to || *from == *to)
            continue;
        // Checks both directions and the tree edges as well, so a link between a topic and its own
        // detail is dropped as already drawn.
        const bool joined = std::any_of(map.edges.begin(), map.edges.end(), [&](const ConceptEdge& edge) {
            return (edge.from == *from && edge.to == *to) || (edge.from == *to && edge.to == *from);
        });
        if (joined)
            continue;
        map.edges.append({*from, *to, true});
        ++links;
    }
    return map;
}

SourceRef pointFromText(const StudyPrompt& prompt, const QString& text, const QList<NumberedPassage>& passages)
{
    if (!passages.isEmpty()) {
        const NumberedPassage& first = passages.front();
        return {text, first.source, first.at, first.page};
    }
    // A point whose references resolve to nothing is kept, attributed to the source of the
    // bundle's first passage, or to 0 without passages. It carries no time or page, since any
    // position would be made up.
    const int source = prompt.bundle.passages.isEmpty() ? 0 : prompt.bundle.passages.front().source;
    return {text, source, std::nullopt, std::nullopt};
}

QList<StudySection> parseStudySections(const StudyPrompt& prompt, const Json& value, const char* pointsKey,
                                       bool readTitles)
{
    QList<StudySection> sections;
    for (const Json& element : listOrEmpty(value)) {
        if (!element.is_object())
            continue;
        StudySection section;
        for (const Json& point : listOrEmpty(memberOrNull(element, pointsKey))) {
            if (!point.is_object())
                continue;
            const QString text = cleanReplyText(memberOrNull(point, "text"));
            if (text.isEmpty())
                continue;
            section.points.append(
                pointFromText(prompt, text, passagesForRefs(prompt.bundle, memberOrNull(point, "refs"))));
        }
        // An entry without a usable point is dropped even if it has a title, so a heading does not
        // appear with nothing under it.
        if (section.points.isEmpty())
            continue;
        if (readTitles) {
            const QString title = cleanReplyText(memberOrNull(element, "title"));
            if (!title.isEmpty())
                section.title = title;
        }
        // The section gets a source of its own only when all its points share one; with points
        // from sources 0 and 1 the field keeps its default.
        QSet<int> sources;
        for (const SourceRef& point : section.points)
            sources.insert(point.s);
        if (sources.size() == 1)
            section.s = *sources.begin();
        // The first point with a position supplies both fields together, so a time from one point
        // is not combined with a page from another.
        for (const SourceRef& point : section.points) {
            if (point.at || point.p) {
                section.at = point.at;
                section.p = point.p;
                break;
            }
        }
        sections.append(std::move(section));
    }
    if (sections.isEmpty())
        throw ReplyFormatError("Nessuna sezione");
    return sections;
}

StudyMaterial parseStudyReply(const StudyPrompt& prompt, const QString& text)
{
    // With exceptions turned off, malformed JSON yields a discarded value, which becomes the same
    // error type that the parsers throw.
    Json reply = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (reply.is_discarded())
        throw ReplyFormatError("Risposta non in JSON");
    if (!reply.is_object())
        throw ReplyFormatError("Risposta senza oggetto");
    StudyMaterial material;
    material.keywords = parseKeywords(memberOrNull(reply, "keywords"));
    switch (prompt.kind) {
    case AiOutputKind::flashcards:
        material.cards = parseFlashcards(prompt, memberOrNull(reply, "cards"));
        break;
    case AiOutputKind::quiz:
        material.questions = parseQuizQuestions(prompt, memberOrNull(reply, "questions"));
        break;
    case AiOutputKind::conceptMap:
        material.map = parseConceptMap(prompt, reply);
        break;
    case AiOutputKind::outline:
        material.sections = parseStudySections(prompt, memberOrNull(reply, "sections"));
        break;
    case AiOutputKind::summary:
        // A summary reuses the section structure: each paragraph becomes a section and each
        // sentence a point, without titles.
        material.sections = parseStudySections(prompt, memberOrNull(reply, "paragraphs"), "sentences", false);
        break;
    }
    return material;
}

} // namespace brivane
