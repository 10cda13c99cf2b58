#pragma once

// The AI side of the oral exam. Each turn the flow hands over the whole exam so far; the
// examiner rebuilds the conversation from it, asks the model through the structured call and
// reads the reply: feedback on the last answer, its verdict, the next question, passage
// references and, at the end, the report with its score. The only state is the prepared source
// material of the last setup.
//
//   auto examiner = ref.watch(oralExaminerProvider);
//   OralExaminerReply next = co_await examiner->nextExaminerTurn(false, turns, settings, sources);

#include "app/ai/ai_generation.h"
#include "app/ai/ai_kinds.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_generator.h"
#include "app/ai/study_material.h"
#include "app/core/enum_names.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace brivane {

enum class OralExamStyle { sources, deep, brief };
inline constexpr EnumNames<OralExamStyle, 3> oralExamStyleNames{
    {{{OralExamStyle::sources, "sources"}, {OralExamStyle::deep, "deep"}, {OralExamStyle::brief, "brief"}}}};

enum class OralVerdict { good, partial, wrong, skipped };
inline constexpr EnumNames<OralVerdict, 4> oralVerdictNames{{{{OralVerdict::good, "good"},
                                                              {OralVerdict::partial, "partial"},
                                                              {OralVerdict::wrong, "wrong"},
                                                              {OralVerdict::skipped, "skipped"}}}};
double oralVerdictWeight(OralVerdict verdict);

struct OralExamSettings {
    OralExamStyle style = OralExamStyle::sources;
    int questions = 5; // 3, 5 or 10
    QString language = QStringLiteral("en");
    friend bool operator==(const OralExamSettings&, const OralExamSettings&) = default;
};

struct OralExamReport {
    int score = 1; // 1 to 10
    QString summary;
    QStringList strengths; // at most four
    QStringList review;    // at most five
    friend bool operator==(const OralExamReport&, const OralExamReport&) = default;
};

struct OralExaminerReply {
    QString text; // the raw reply, sent back in later requests
    QString feedback;
    std::optional<OralVerdict> verdict;
    QString question; // empty in the final reply
    QList<SourceRef> refs;
    std::optional<OralExamReport> report;
    friend bool operator==(const OralExaminerReply&, const OralExaminerReply&) = default;
};

struct OralTurn {
    bool stopped = false;    // the student ended the exam instead of answering
    OralExaminerReply reply; // the reply that asked the question answered here
    QString answer;          // empty when skipped or stopped
};

struct OralExamMaterial {
    AiSourceBundle bundle;
    OralExamSettings settings;
};

inline constexpr qsizetype kOralAnswerLimit = 4000;

// "transcript:A|pdf:B|sources|5|it": the sources, style, number of questions and language.
QString oralExamCacheKey(const QList<StudySource>& sources, const OralExamSettings& settings);
// The English name of the exam language; "English" for a code that is none of the eight.
QString oralExamLanguageName(const QString& code);
QString oralExamStyleText(OralExamStyle style);
QString oralExamSettingsText(const OralExamSettings& settings);
bool shouldFinishOralExam(const OralExamMaterial& material, const QList<OralTurn>& turns, bool finish);
QString oralAnswerText(const OralTurn& turn);
// The instruction after the `answered`-th answer (from 1); `endsExam` when that answer ends it.
QString oralNextInstruction(const OralExamMaterial& material, int answered, bool endsExam);
nlohmann::ordered_json buildOralExamContents(const OralExamMaterial& material, const QList<OralTurn>& turns,
                                             bool finish);
QString oralExaminerSystemInstruction();
nlohmann::ordered_json oralReplySchema();

// For a JSON array, the cleaned texts of its string elements that are not empty, in order.
QStringList cleanReplyTextList(const nlohmann::ordered_json& value);
// Throws ReplyFormatError for a reply the exam cannot use.
OralExaminerReply parseOralExaminerReply(const OralExamMaterial& material, const QString& text,
                                         const QList<OralVerdict>& earlierVerdicts, bool finish, bool firstTurn,
                                         bool lastStopped);
// 1 to 10 from the verdicts' mean weight, halves away from zero; none for no verdicts.
std::optional<int> oralScoreFromVerdicts(const QList<OralVerdict>& verdicts);

class OralExaminer {
public:
    virtual ~OralExaminer() = default;
    // Throws NoSourceTextException when the sources give no passage (nothing sent), the
    // loader's own errors, and CloudAiException for every failure of the request. `turns` is
    // the caller's and is never changed.
    virtual QCoro::Task<OralExaminerReply> nextExaminerTurn(bool finish, QList<OralTurn> turns,
                                                            OralExamSettings settings, QList<StudySource> sources) = 0;
};

class AiOralExaminer final : public OralExaminer {
public:
    AiOralExaminer(SourceTextLoader loader, std::shared_ptr<AiGenerationService> service);
    QCoro::Task<OralExaminerReply> nextExaminerTurn(bool finish, QList<OralTurn> turns, OralExamSettings settings,
                                                    QList<StudySource> sources) override;

private:
    SourceTextLoader loader_;
    std::shared_ptr<AiGenerationService> service_;
    std::optional<QString> cachedKey_;
    std::shared_ptr<const OralExamMaterial> cached_;
};

// Without an AI service: every turn fails at once as not configured.
class DisabledOralExaminer final : public OralExaminer {
public:
    QCoro::Task<OralExaminerReply> nextExaminerTurn(bool finish, QList<OralTurn> turns, OralExamSettings settings,
                                                    QList<StudySource> sources) override;
};

} // namespace brivane
