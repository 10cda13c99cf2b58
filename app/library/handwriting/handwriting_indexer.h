#pragma once

// Turns the pen strokes of pages into searchable text, one page at a time. A page is pending
// when it has an ink_changes row, still exists, and its ink_page_texts row is missing or signed
// for another language or ink version ("en-US|3"); the triggers of ink_page_texts then fill
// ink_text_fts for the search.
//
//   while (co_await indexer->indexNextHandwritingPage(language, stillWanted)) co_await pause();
//
// A recognition failure stores an empty body while the model is ready (the page is done until
// its ink changes); with the model not ready it passes to the caller and the page stays
// pending. Nothing is stored for a page deleted meanwhile, nor once `stillWanted` says no.

#include "app/core/app_database_provider.h"
#include "app/library/handwriting/handwriting_recognizer.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace brivane {

// A capital I written as one straight stroke comes back from the recogniser as "|", often with
// spaces around it ("HEL | UM"). Inside a word it is the letter: a bar touching letters of a word
// of at least two other letters becomes "I" ("M|LK" → "MILK"), and a bar standing between two
// capitals joins them into one word of at least three other letters ("HEL | UM" → "HELIUM").
// Other bars stay ("|x|", "A | B", "a | b").
QString readLoneBarsAsLetterI(const QString& line);

class HandwritingIndexer {
public:
    using StillWanted = std::function<bool()>;

    HandwritingIndexer(std::shared_ptr<AppDatabase> database, std::shared_ptr<HandwritingRecognizer> recognizer);

    AppDatabase& database() const { return *database_; }
    const std::shared_ptr<HandwritingRecognizer>& recognizer() const { return recognizer_; }

    // Recognises and stores one pending page; false when none was pending (orphaned change
    // counters are then removed). `stillWanted` (none: always) is asked right before the write.
    QCoro::Task<bool> indexNextHandwritingPage(QString language, StillWanted stillWanted = {});
    // Deletes every ink_page_texts row.
    QCoro::Task<> clearHandwritingTexts();
    // The number of pending pages for `language`, again after every change of what it reads.
    Stream<int> watchPendingPageCount(QString language) const;

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<HandwritingRecognizer> recognizer_;
};

// The indexer over the database and the recogniser; none without a recogniser.
inline const Provider<std::shared_ptr<HandwritingIndexer>> handwritingIndexerProvider{
    [](Ref& ref) -> std::shared_ptr<HandwritingIndexer> {
        std::shared_ptr<HandwritingRecognizer> recognizer = ref.watch(handwritingRecognizerProvider);
        if (!recognizer)
            return nullptr;
        return std::make_shared<HandwritingIndexer>(ref.watch(appDatabaseProvider), std::move(recognizer));
    },
    KeepAlive::yes, "handwritingIndexer"};

} // namespace brivane
