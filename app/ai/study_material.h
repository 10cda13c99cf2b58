#pragma once

// Study materials as the study tools keep them: the model types, the version-1 JSON of the
// content column, the JSON list of the sources column, and a study_docs row read as a StudyDoc.
// Reading is strict where a value is required (nothing is repaired) and lenient where the
// stored form allows a value to be missing.

#include "app/ai/ai_kinds.h"
#include "app/base/feature_start_values.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>

namespace brivane {

struct StudyDocRow;

// A stored material or source list that does not have the required shape.
class StudyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StudySource {
    QString id;
    AiSourceKind kind = AiSourceKind::transcript;
    QString title;
    // A notebook (kind note) of typed text alone, no ink and no photos: its text is read as
    // text, so the on-device engine can use it. Stored only when set.
    bool typed = false;
    friend bool operator==(const StudySource&, const StudySource&) = default;
};

struct SourceRef {
    QString t;
    int s = 0;
    std::optional<std::chrono::milliseconds> at;
    std::optional<int> p;
    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

struct StudySection {
    std::optional<QString> title;
    std::optional<int> s;
    std::optional<std::chrono::milliseconds> at;
    std::optional<int> p;
    QList<SourceRef> points;
    friend bool operator==(const StudySection&, const StudySection&) = default;
};

struct ConceptNode {
    QString id;
    QString label;
    double x = 0;
    double y = 0;
    int level = 0;
    QList<SourceRef> refs;
    friend bool operator==(const ConceptNode&, const ConceptNode&) = default;
};

struct ConceptEdge {
    QString from;
    QString to;
    bool cross = false;
    friend bool operator==(const ConceptEdge&, const ConceptEdge&) = default;
};

struct ConceptMap {
    QList<ConceptNode> nodes;
    QList<ConceptEdge> edges;
    friend bool operator==(const ConceptMap&, const ConceptMap&) = default;
};

struct QuizQuestion {
    QString q;
    QStringList o;
    int a = 0;
    QString e;
    std::optional<SourceRef> w;
    friend bool operator==(const QuizQuestion&, const QuizQuestion&) = default;
};

struct Flashcard {
    QString f;
    QString b;
    std::optional<SourceRef> w;
    int x = 0; // step on the review ladder, 0..5
    std::optional<QDate> d;
    friend bool operator==(const Flashcard&, const Flashcard&) = default;
};

struct QuizScore {
    int c = 0;
    int t = 0;
    friend bool operator==(const QuizScore&, const QuizScore&) = default;
};

struct ReviewSchedule {
    int x = 0;
    QDate d;
    QDate l;
    friend bool operator==(const ReviewSchedule&, const ReviewSchedule&) = default;
};

struct StudyMaterial {
    QStringList keywords;
    QList<StudySection> sections;
    std::optional<ConceptMap> map;
    QList<QuizQuestion> questions;
    QList<Flashcard> cards;
    std::optional<QuizScore> score;
    std::optional<ReviewSchedule> review;
    friend bool operator==(const StudyMaterial&, const StudyMaterial&) = default;
};

struct StudyDoc {
    QString id;
    QString title;
    AiOutputKind kind = AiOutputKind::summary;
    GenerationEngine engine = GenerationEngine::cloud;
    QList<StudySource> sources;
    StudyMaterial content;
    QDateTime createdAt;
};

struct StudyRequest {
    AiOutputKind kind = AiOutputKind::summary;
    QList<StudySource> sources;
    GenerationEngine engine = GenerationEngine::cloud;
    QStringList avoid; // earlier quiz questions, newest material first
    bool high = false;
    SummaryOptions summary;
};

nlohmann::ordered_json encodeStudyMaterial(const StudyMaterial& material);
QString encodeStudyMaterialText(const StudyMaterial& material);
// Throws StudyFormatError.
StudyMaterial decodeStudyMaterial(const QString& text);

nlohmann::ordered_json studySourceToJson(const StudySource& source);
StudySource studySourceFromJson(const nlohmann::ordered_json& json);
QString encodeStudySourcesText(const QList<StudySource>& sources);

// Throws StudyFormatError when any column is unreadable.
StudyDoc studyDocFromRow(const StudyDocRow& row);
// The readable rows in their order; each unreadable one is handed to `skipped` and left out, so
// one bad row never hides the others. Once `stop` is requested the rest are left out.
QList<StudyDoc> studyDocsFromRows(const QList<StudyDocRow>& rows,
                                  const std::function<void(std::exception_ptr)>& skipped,
                                  const std::stop_token& stop = {});

// The date of a "YYYY-MM-DD" text; months and days beyond their range roll over.
std::optional<QDate> parseDateKey(const nlohmann::ordered_json& value);

// {"length", "depth"}; read back with summaryOptionsFromJson.
nlohmann::ordered_json encodeSummaryOptions(const SummaryOptions& options);

inline constexpr const char* kSummaryOptionsKey = "study.summary_options";

} // namespace brivane
