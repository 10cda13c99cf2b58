#pragma once

// The sources of one AI request as numbered passages: the text and inline images the model
// reads, and the passages its "refs" numbers point back to.

#include "app/ai/study_material.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace brivane {

struct SourceTextPiece {
    QString text;
    std::optional<std::chrono::milliseconds> at;
    std::optional<int> page;
    std::optional<QByteArray> imageBytes;
    QString mimeType;
};

struct SourceText {
    QString title;
    QList<SourceTextPiece> pieces;
};

struct NumberedPassage {
    int source = 0;
    QString text;
    std::optional<std::chrono::milliseconds> at;
    std::optional<int> page;
};

inline constexpr qsizetype kBundleCharacterBudget = 400000;
inline constexpr int kBundleImageLimit = 8;

struct AiSourceBundle {
    QList<NumberedPassage> passages;
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    QString pendingText;
    int imageCount = 0;
    qint64 wordEstimate = 0;
};

// The chosen sources give no passage.
class NoSourceTextException : public std::exception {
public:
    const char* what() const noexcept override { return "NoSourceTextException"; }
};

AiSourceBundle buildAiSourceBundle(const QList<SourceText>& sources);
void appendSourcePassages(AiSourceBundle& bundle, const QList<SourceText>& sources);
void flushBundleText(AiSourceBundle& bundle);
inline bool bundleHasPassages(const AiSourceBundle& bundle)
{
    return !bundle.passages.isEmpty();
}
inline nlohmann::ordered_json bundleParts(const AiSourceBundle& bundle)
{
    return bundle.parts;
}

// "mm:ss" below an hour, "h:mm:ss" from one hour on.
QString formatPassageTime(std::chrono::milliseconds offset);
// Every run of white space as one space, trimmed.
QString collapseWhiteSpace(const QString& text);

QList<NumberedPassage> passagesForRefs(const AiSourceBundle& bundle, const nlohmann::ordered_json& value);
QList<SourceRef> resolvePassageRefs(const AiSourceBundle& bundle, const nlohmann::ordered_json& value, int max = 3);

} // namespace brivane
