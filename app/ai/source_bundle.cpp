/*
 * Turns source texts into numbered passages and the JSON parts of a request, and maps the numbers
 * in a reply back to those passages. Lines gather in pendingText, which flushBundleText moves into
 * parts before each picture and at the end. A passage's printed number is its index in
 * bundle.passages, so entries must not be reordered or removed before the lookups.
 */
#include "app/ai/source_bundle.h"

#include "app/ai/text_cut.h"

#include <cmath>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

struct Line {
    QString text;
    const SourceTextPiece* image = nullptr;
};

} // namespace

QString collapseWhiteSpace(const QString& text)
{
    // Most passages are clean already: hand them back shared, without a copy.
    bool clean = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace();
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Reading i + 1 stays in range: the last character is known not to be white space, so a
        // space has a successor.
        if (c.isSpace() && (c != u' ' || text.at(i + 1) == u' '))
            clean = false;
    }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        // A space is written only once another character follows, which also trims both ends.
        if (space && !result.isEmpty())
            result += QLatin1Char(' ');
        space = false;
        result += c;
    }
    return result;
}

// Fractions of a second are dropped, and a negative offset counts as 0. For example, 3725000 ms
// gives 3725 s, thus 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1:02:05".
QString formatPassageTime(std::chrono::milliseconds offset)
{
    const qint64 total = std::max<qint64>(0, offset.count() / 1000);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + mmss : mmss;
}

void flushBundleText(AiSourceBundle& bundle)
{
    if (bundle.pendingText.isEmpty())
        return;
    bundle.parts.push_back(Json{{"text", bundle.pendingText.toStdString()}});
    bundle.pendingText.clear();
}

// Text after the last picture stays in pendingText, so the caller must flush once more when done.
void appendSourcePassages(AiSourceBundle& bundle, const QList<SourceText>& sources)
{
    if (sources.isEmpty())
        return;
    // Equal shares: four sources get 100000 characters each, and what one leaves unused does not
    // go to another.
    const qsizetype budget = kBundleCharacterBudget / sources.size();
    for (qsizetype index = 0; index < sources.size(); ++index) {
        const SourceText& source = sources[index];
        const qsizetype number = index + 1;
        bool hasImage = false;
        bool hasPage = false;
        for (const SourceTextPiece& piece : source.pieces) {
            hasImage = hasImage || piece.imageBytes.has_value();
            hasPage = hasPage || piece.page.has_value();
        }
        qsizetype count = 0;
        QList<Line> lines;
        for (const SourceTextPiece& piece : source.pieces) {
            QString label;
            if (piece.at)
                label = QStringLiteral(" (") + formatPassageTime(*piece.at) + QLatin1Char(')');
            else if (piece.page)
                label = QStringLiteral(" (p. %1)").arg(*piece.page);
            // Taken before the passage is appended, so it equals the passage's index. A skipped
            // empty piece uses up no number, and the numbering runs on across sources.
            const QString n = QString::number(bundle.passages.size());
            if (!piece.imageBytes) {
                const QString text = collapseWhiteSpace(piece.text);
                if (text.isEmpty())
                    continue;
                count += text.size();
                // A source's first line is kept even beyond the share; after that, the piece that
                // would exceed it ends the source.
                if (count > budget && !lines.isEmpty())
                    break;
                lines.append({QLatin1Char('[') + n + QLatin1Char(']') + label + QLatin1Char(' ') + text, nullptr});
                bundle.passages.append({int(index), text, piece.at, piece.page});
                bundle.wordEstimate += text.count(QLatin1Char(' ')) + 1;
            } else {
                // The count spans the whole bundle. A picture over the limit ends this source,
                // including any text pieces after it.
                if (bundle.imageCount >= kBundleImageLimit)
                    break;
                ++bundle.imageCount;
                bundle.wordEstimate += 250;
                lines.append(
                    {QLatin1Char('[') + n + QLatin1Char(']') + label + QStringLiteral(" (image below)"), &piece});
                bundle.passages.append({int(index), piece.text, piece.at, piece.page});
            }
        }
        if (lines.isEmpty())
            continue;
        const QString description = hasImage ? QStringLiteral("handwritten notes and photos, one image per page")
            : hasPage                        ? QStringLiteral("PDF document, one passage per page")
                                             : QStringLiteral("lecture transcript, with time");
        QString title = source.title;
        title.replace(QLatin1Char('"'), QLatin1Char('\''));
        bundle.pendingText += QStringLiteral("=== SOURCE %1: \"").arg(number) + title + QStringLiteral("\" (") +
            description + QStringLiteral(") ===\n");
        for (const Line& line : lines) {
            bundle.pendingText += line.text;
            bundle.pendingText += QLatin1Char('\n');
            if (line.image) {
                // Flushing first puts the line that announces the picture directly before it in
                // parts.
                flushBundleText(bundle);
                bundle.parts.push_back(Json{{"inlineData",
                                             Json{{"mimeType", line.image->mimeType.toStdString()},
                                                  {"data", line.image->imageBytes->toBase64().toStdString()}}}});
            }
        }
        bundle.pendingText += QStringLiteral("=== END OF SOURCE %1 ===\n\n").arg(number);
    }
}

AiSourceBundle buildAiSourceBundle(const QList<SourceText>& sources)
{
    AiSourceBundle bundle;
    appendSourcePassages(bundle, sources);
    flushBundleText(bundle);
    return bundle;
}

// Accepts whole numbers within the list: 2.0 counts, while 1.5, -1 and strings are skipped.
// Without passages the upper bound is -1, so every number drops out. Repeated numbers give
// repeated passages, unlike in resolvePassageRefs.
QList<NumberedPassage> passagesForRefs(const AiSourceBundle& bundle, const Json& value)
{
    QList<NumberedPassage> passages;
    if (!value.is_array())
        return passages;
    for (const Json& element : value) {
        if (!element.is_number())
            continue;
        const double number = element.get<double>();
        if (!std::isfinite(number) || number != std::floor(number) || number < 0 ||
            number > double(bundle.passages.size() - 1))
            continue;
        passages.append(bundle.passages[qsizetype(number)]);
    }
    return passages;
}

// Gives distinct passages in the order named, at most max of them. In [4, 4, 0] the second 4 is
// skipped and does not count towards max.
QList<SourceRef> resolvePassageRefs(const AiSourceBundle& bundle, const Json& value, int max)
{
    QList<SourceRef> refs;
    if (!value.is_array())
        return refs;
    QList<qsizetype> taken;
    for (const Json& element : value) {
        if (!element.is_number())
            continue;
        const double number = element.get<double>();
        if (!std::isfinite(number) || number != std::floor(number) || number < 0 ||
            number > double(bundle.passages.size() - 1))
            continue;
        const qsizetype index = qsizetype(number);
        if (taken.contains(index))
            continue;
        taken.append(index);
        if (taken.size() > max)
            break;
        const NumberedPassage& passage = bundle.passages[index];
        constexpr qsizetype kCut = 220;
        QString text = passage.text;
        if (text.size() > kCut) {
            // Looks backwards from index 220 for a space. One at 214 leaves 214 characters plus
            // the ellipsis; if the last one is at 110 or earlier, the text is cut by length
            // instead, so a long word does not shrink the excerpt too far.
            const qsizetype space = text.lastIndexOf(QLatin1Char(' '), kCut);
            text = (space > 110 ? text.left(space) : cutUtf16(text, kCut)) + QChar(0x2026);
        }
        refs.append({text, passage.source, passage.at, passage.page});
    }
    return refs;
}

} // namespace brivane
