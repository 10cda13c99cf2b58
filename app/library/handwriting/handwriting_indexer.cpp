/*
 * Finds a page whose text is missing or out of date, has its pen strokes recognised line by line
 * and stores the result. indexNextHandwritingPage() drives the work: kPendingSql picks the page
 * and its signature, penStrokes() loads the ink, recognizeLines() reads the grouped lines in
 * order, and the upsert stores the text under that signature. Pending pages are not kept in a list
 * of their own; they follow from comparing signatures, so a page whose write is skipped is simply
 * found again.
 */
#include "app/library/handwriting/handwriting_indexer.h"

#include "app/library/handwriting/ink_lines.h"

#include <QStringList>

#include <algorithm>

#include <utility>
#include <vector>

namespace brivane {

namespace {

// For "en-US" and version 3 the signature is "en-US|3", so a stored "en-US|2" or "de|3" makes the
// page pending. The LEFT JOIN keeps pages that have no text row yet, and the inner join drops
// change rows whose page is gone.
const QString kPendingSql =
    QStringLiteral("SELECT c.page_id AS page_id, ? || '|' || c.version AS sig FROM ink_changes c "
                   "JOIN pages p ON p.id = c.page_id LEFT JOIN ink_page_texts t ON t.page_id = c.page_id "
                   "WHERE t.page_id IS NULL OR t.signature <> (? || '|' || c.version)");

// Checking that the page exists and writing its row in one statement: a page deleted after
// recognition, even in the same instant, gets no row.
const QString kUpsertSql = QStringLiteral(
    "INSERT INTO ink_page_texts (page_id, body, signature) SELECT ?, ?, ? WHERE EXISTS (SELECT 1 FROM pages WHERE id = ?) "
    "ON CONFLICT(page_id) DO UPDATE SET body = excluded.body, signature = excluded.signature");

constexpr qsizetype kContextLength = 20;

// kPendingSql has two placeholders for the language, one in the signature it returns and one in
// the comparison.
SqlArgs languageArgs(const QString& language)
{
    return SqlArgs{language, language};
}

// The cut keeps the end, the text nearest to the next line, and may fall inside a word: "shopping
// list today" and "milk" give "ping list today milk".
QString contextOf(const QStringList& texts)
{
    const QString joined = texts.join(u' ');
    return joined.size() > kContextLength ? joined.right(kContextLength) : joined;
}

// The database comes by reference, so the caller must keep it alive until the task is done;
// indexNextHandwritingPage() does so with its own shared_ptr.
QCoro::Task<std::vector<InkPoints>> penStrokes(AppDatabase& database, QString pageId)
{
    QString sql = QStringLiteral("SELECT points FROM strokes WHERE page_id = ? AND tool = 'pen' ORDER BY z_index ASC");
    SqlArgs args{pageId};
    auto reading = database.customSelect(std::move(sql), std::move(args));
    const SqlRows rows = co_await reading;
    std::vector<InkPoints> strokes;
    strokes.reserve(size_t(rows.size()));
    // A row whose points give no value becomes an empty stroke, so it does not stop the rest of
    // the page.
    for (int i = 0; i < rows.size(); ++i)
        strokes.push_back(decodeInkPointsOrNull(rows.at(i, 0).toBytes()).value_or(InkPoints()));
    co_return strokes;
}

qsizetype letterCount(const QString& word)
{
    return std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

bool startsWithCapital(const QString& word)
{
    return !word.isEmpty() && word.front().isLetter() && word.front().isUpper();
}

bool endsWithCapital(const QString& word)
{
    return !word.isEmpty() && word.back().isLetter() && word.back().isUpper();
}

// Every bar of the word that touches a letter, when the word has two letters or more.
QString barsTouchingLettersAsI(QString word)
{
    if (!word.contains(u'|') || letterCount(word) < 2)
        return word;
    // Goes from left to right and changes the word in place, so a run of bars is converted one
    // after another: "AB||" becomes "ABI|" and then "ABII".
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != u'|')
            continue;
        const bool before = i > 0 && word[i - 1].isLetter(); // a bar made an I before counts
        const bool after = i + 1 < word.size() && word[i + 1].isLetter();
        if (before || after)
            word[i] = u'I';
    }
    return word;
}

QCoro::Task<QStringList> recognizeLines(std::shared_ptr<HandwritingRecognizer> recognizer, std::vector<InkLine> lines,
                                        QString language)
{
    QStringList texts;
    // The lines are read one at a time because each needs the text of those before it as context.
    // Empty results are left out and so add no blank lines to the page's text.
    for (InkLine& line : lines) {
        QString context = contextOf(texts);
        auto recognizing =
            recognizer->recognize(std::move(line.strokes), language, std::move(context), line.width, line.height);
        const QString text = readLoneBarsAsLetterI((co_await std::move(recognizing)).trimmed());
        if (!text.isEmpty())
            texts.append(text);
    }
    co_return texts;
}

} // namespace

// Works in two passes: the first joins words across a bar, the second turns the remaining bars
// inside words into I.
QString readLoneBarsAsLetterI(const QString& line)
{
    if (!line.contains(u'|'))
        return line;
    const QStringList words = line.split(u' ');
    QStringList joined;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // "HEL | UM", "HEL |UM", "HEL| UM": a bar with a space on one side or both, between capitals.
        const bool lone = word == u"|";
        const bool leading = word.startsWith(u'|') && !lone;
        const bool trailing = word.endsWith(u'|') && !lone;
        if (lone || leading) {
            const bool joinsBefore = !joined.isEmpty() && endsWithCapital(joined.back());
            const bool joinsAfter =
                lone ? i + 1 < words.size() && startsWithCapital(words[i + 1]) : startsWithCapital(word.mid(1));
            if (joinsBefore && joinsAfter) {
                // For "HEL | UM" this gives "HELI", and the next word makes it "HELIUM", six
                // letters, which replaces "HEL". For "|UM" the rest of the word comes from mid(1),
                // which is empty for a lone bar.
                QString merged = joined.back() + QStringLiteral("I") + word.mid(1);
                if (lone)
                    merged += words[++i];
                if (letterCount(merged) >= 4) { // three letters besides the I
                    joined.back() = merged;
                    continue;
                }
                // Gives back the word taken for the merge, which would otherwise be lost. "A | B"
                // merges to "AIB", only three letters, so the bar is appended as it is and "B" has
                // its own turn.
                if (lone)
                    --i;
            }
        } else if (trailing && i + 1 < words.size() && startsWithCapital(words[i + 1]) &&
                   endsWithCapital(word.chopped(1))) {
            // The left half is this word itself and is not in `joined` yet, so the merged word is
            // appended instead of replacing the last one.
            const QString merged = word.chopped(1) + QStringLiteral("I") + words[i + 1];
            if (letterCount(merged) >= 4) {
                joined.append(merged);
                ++i;
                continue;
            }
        }
        joined.append(word);
    }
    // Must come after the joining: "HEL|" would already be "HELI" here, and its bar could no
    // longer join it to "UM".
    for (QString& word : joined)
        word = barsTouchingLettersAsI(word);
    return joined.join(u' ');
}

HandwritingIndexer::HandwritingIndexer(std::shared_ptr<AppDatabase> database,
                                       std::shared_ptr<HandwritingRecognizer> recognizer)
    : database_(std::move(database))
    , recognizer_(std::move(recognizer))
{
}

QCoro::Task<bool> HandwritingIndexer::indexNextHandwritingPage(QString language, StillWanted stillWanted)
{
    // Local copies keep both objects alive across the awaits, even if the indexer is destroyed
    // meanwhile.
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<HandwritingRecognizer> recognizer = recognizer_;
    QString sql = kPendingSql + QStringLiteral(" LIMIT 1");
    auto selecting = database->customSelect(std::move(sql), languageArgs(language));
    const SqlRows rows = co_await selecting;
    if (rows.isEmpty()) {
        // The join already keeps these rows from being pending, so removing them can wait until
        // there is no page to read.
        QString cleanUp = QStringLiteral("DELETE FROM ink_changes WHERE page_id NOT IN (SELECT id FROM pages)");
        TableUpdates updates{{QStringLiteral("ink_changes"), UpdateKind::delete_}};
        auto cleaning = database->customStatement(std::move(cleanUp), SqlArgs{}, std::move(updates));
        co_await cleaning;
        co_return false;
    }
    const QString pageId = rows.at(0, rows.columnIndex(u"page_id")).toText();
    // Read before the strokes and stored unchanged. If the version moves from 3 to 4 during
    // recognition, the row is signed "en-US|3" and the page is pending again.
    const QString signature = rows.at(0, rows.columnIndex(u"sig")).toText();

    auto loading = penStrokes(*database, pageId);
    const std::vector<InkPoints> strokes = co_await loading;
    QStringList texts;
    // C++ does not allow co_await inside a catch block, so the exception is carried out of it and
    // the model is checked afterwards.
    std::exception_ptr failure;
    try {
        auto recognizing = recognizeLines(recognizer, groupInkLines(strokes), language);
        texts = co_await std::move(recognizing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        bool ready = false;
        try {
            auto checking = recognizer->isModelReady(language);
            ready = co_await std::move(checking);
        } catch (...) {
            // A check that fails counts as not ready, and the caller then gets the first failure,
            // not this one.
            ready = false;
        }
        if (!ready)
            std::rethrow_exception(failure);
        // The recogniser works but not on this page: an empty body keeps it from being tried
        // again until its ink changes.
        texts.clear();
    }

    // True says that a page was found, not that it was stored; this one stays pending.
    if (stillWanted && !stillWanted())
        co_return true;
    QString upsert = kUpsertSql;
    // The page id is bound twice, as the value to insert and for the EXISTS check. With no texts
    // the body is empty but still signed, so the page counts as done.
    SqlArgs args{pageId, texts.join(u'\n'), signature, pageId};
    TableUpdates updates{{QStringLiteral("ink_page_texts"), UpdateKind::insert},
                         {QStringLiteral("ink_page_texts"), UpdateKind::update}};
    auto storing = database->customStatement(std::move(upsert), std::move(args), std::move(updates));
    co_await storing;
    co_return true;
}

QCoro::Task<> HandwritingIndexer::clearHandwritingTexts()
{
    QString sql = QStringLiteral("DELETE FROM ink_page_texts");
    TableUpdates updates{{QStringLiteral("ink_page_texts"), UpdateKind::delete_}};
    auto clearing = database_->customStatement(std::move(sql), SqlArgs{}, std::move(updates));
    co_await clearing;
}

Stream<int> HandwritingIndexer::watchPendingPageCount(QString language) const
{
    // Counts over the same query that picks the pages, so for one language the number is 0 just
    // when indexNextHandwritingPage() would find none.
    QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM (") + kPendingSql + QLatin1Char(')');
    return database_->watch<int>(
        std::move(sql), languageArgs(language),
        {QStringLiteral("strokes"), QStringLiteral("ink_changes"), QStringLiteral("pages"),
         QStringLiteral("ink_page_texts")},
        [](const SqlRows& rows) { return rows.isEmpty() ? 0 : int(rows.at(0, rows.columnIndex(u"n")).toInteger()); });
}

} // namespace brivane
