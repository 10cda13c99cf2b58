/*
 * Renders a StudyDoc by appending to one string, part by part. Each part opens with a newline,
 * which leaves a blank line after the one before, and the surplus at the end is cut last. The
 * document's kind decides only the keywords and the form of a section, while the map, questions
 * and cards are written wherever the content holds them. The map goes through a recursive walk
 * that turns its edges into an indented tree.
 */
#include "app/study/study_plain_text.h"

#include "app/base/clock_duration.h"
#include "app/l10n/app_localizations.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace brivane {

namespace {

// Needs at least one node, because the walk starts at the first; the caller checks this. Nodes
// that no chain of non-cross edges links to the first are left out.
void writeMap(QString& out, const ConceptMap& map)
{
    QHash<QString, QStringList> children;
    for (const ConceptEdge& edge : map.edges)
        if (!edge.cross)
            children[edge.from].append(edge.to);
    QSet<QString> visited;
    const std::function<void(const QString&, int)> visit = [&](const QString& id, int depth) {
        const auto node = std::find_if(map.nodes.begin(), map.nodes.end(),
                                       [&](const ConceptNode& candidate) { return candidate.id == id; });
        // The visited set ends the recursion on a cyclic map and prints a node with two parents
        // just once, under the one reached first. An edge to an unknown id adds nothing.
        if (node == map.nodes.end() || visited.contains(id))
            return;
        visited.insert(id);
        // Depth 0 gives the bare label, depth 1 indents by two spaces and depth 2 by four, both
        // with a dash.
        out += QStringLiteral("  ").repeated(depth);
        if (depth > 0)
            out += QStringLiteral("- ");
        out += node->label + u'\n';
        for (const QString& child : children.value(id))
            visit(child, depth + 1);
    };
    visit(map.nodes.first().id, 0);
}

} // namespace

QString studyMaterialToPlainText(const AppLocalizations& texts, const StudyDoc& doc)
{
    const StudyMaterial& m = doc.content;
    QString out = doc.title + u'\n';
    const bool textKind = doc.kind == AiOutputKind::summary || doc.kind == AiOutputKind::outline;
    if (!m.keywords.isEmpty() && textKind)
        out += u'\n' + texts.studyKeywords() + QStringLiteral(": ") + m.keywords.join(QStringLiteral(", ")) + u'\n';

    int number = 0;
    for (const StudySection& section : m.sections) {
        ++number;
        out += u'\n';
        if (doc.kind == AiOutputKind::summary) {
            QStringList points;
            for (const SourceRef& point : section.points)
                points.append(point.t);
            out += points.join(u' ') + u'\n';
            continue;
        }
        out += section.title.value_or(texts.studyPartNumber(number)) + u'\n';
        for (const SourceRef& point : section.points) {
            out += QStringLiteral("- ") + point.t;
            // A time wins over a page when a point has both.
            if (point.at)
                out += QStringLiteral(" (") + formatClockDuration(*point.at) + u')';
            else if (point.p)
                out += QStringLiteral(" (") + texts.studySheetPageShort(*point.p) + u')';
            out += u'\n';
        }
    }

    if (m.map && !m.map->nodes.isEmpty()) {
        out += u'\n';
        writeMap(out, *m.map);
    }

    number = 0;
    for (const QuizQuestion& question : m.questions) {
        ++number;
        out += u'\n' + QString::number(number) + QStringLiteral(". ") + question.q + u'\n';
        for (int i = 0; i < question.o.size(); ++i)
            out += QStringLiteral("   ") + QChar(char16_t(u'A' + i)) + QStringLiteral(") ") + question.o[i] + u'\n';
        // Only a stored question can point outside its options; it has no right answer to name.
        if (question.a >= 0 && question.a < question.o.size())
            out += QStringLiteral("   ") + texts.studyQuizCorrectAnswer(question.o[question.a]) + u'\n';
        if (!question.e.isEmpty())
            out += QStringLiteral("   ") + question.e + u'\n';
    }

    for (const Flashcard& card : m.cards)
        out += u'\n' + card.f + u'\n' + QStringLiteral("→ ") + card.b + u'\n';

    qsizetype end = out.size();
    while (end > 0 && out[end - 1].isSpace())
        --end;
    out.truncate(end);
    return out;
}

} // namespace brivane
