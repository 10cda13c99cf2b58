#pragma once

// Reading a class timetable from a PDF or a photo: the file goes to the online AI with a fixed
// instruction and a JSON schema, and the reply becomes a clean list of weekly lessons plus the
// class period the file states. Nothing here knows screens, subjects or events.
//
//   std::shared_ptr<TimetableReader> reader = container.read(timetableReaderProvider); // none: no AI
//   TimetableReadResult result = co_await reader->readTimetable(file, courseHint, "it");

#include "platform/providers/provider.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivane {

struct TimetableFile {
    QByteArray bytes;
    QString mimeType; // "application/pdf", "image/jpeg", ...
    QString name;     // not used by the reader
};

// One lesson that repeats every week.
struct TimetableLesson {
    int day = 1;   // 1 = Monday .. 7 = Sunday
    int start = 0; // minutes since midnight, 0..1439
    int end = 60;  // minutes since midnight, after start, at most 1440 (the midnight that ends the day)
    QString subject;
    std::optional<QString> room;
    std::optional<QString> teacher;
    bool operator==(const TimetableLesson&) const = default;
};
size_t qHash(const TimetableLesson& lesson, size_t seed = 0);

struct TimetableReadResult {
    std::vector<TimetableLesson> lessons; // sorted and merged
    std::optional<QDateTime> validFrom;   // local midnight
    std::optional<QDateTime> validUntil;
    bool severalTimetables = false;
};

enum class TimetableReadFailure {
    notConfigured,
    offline,
    busy,
    quota,
    blocked,
    invalidResponse,
    notATimetable,
    unsupportedFile
};
QString timetableReadFailureName(TimetableReadFailure failure); // "unsupportedFile"
QString toString(TimetableReadFailure failure);                 // "TimetableReadFailure.unsupportedFile"

class TimetableReadException : public std::exception {
public:
    TimetableReadException(TimetableReadFailure failure, QString message = {});
    TimetableReadFailure failure() const { return failure_; }
    const QString& message() const { return message_; }
    // "TimetableReadException(unsupportedFile) " followed by the message.
    QString toString() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    TimetableReadFailure failure_;
    QString message_;
    std::string text_;
};

// A reply the parser cannot use; the AI access counts it as an invalid reply of that model and
// asks the next one.
class TimetableFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The AI engine's failure, by its member name, as the planner's AI access reports it.
class PlannerAiException : public std::exception {
public:
    PlannerAiException(QString failureName, QString message);
    const QString& failureName() const { return failureName_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString failureName_;
    QString message_;
    std::string text_;
};
// The timetable failure of an AI failure name ("paused" counts as busy); none for a name the
// timetable does not know.
std::optional<TimetableReadFailure> timetableFailureForAi(const QString& failureName);

// One structured request: the caller's contents, schema and instruction with its options.
struct TimetableAiRequest {
    nlohmann::ordered_json contents;
    nlohmann::ordered_json schema;
    QString systemInstruction;
    int maxOutputTokens = 12000;
    bool highFidelity = true; // the larger model first, then the smaller
};

// The planner's access to the online AI, which the shell fills over the AI client.
class PlannerAiAccess {
public:
    virtual ~PlannerAiAccess() = default;
    // Asks the models in turn and gives what `parser` gave for the first reply it accepted; a
    // TimetableFormatError of the parser rejects that reply, any other error passes through. AI
    // failures arrive as PlannerAiException.
    virtual QCoro::Task<TimetableReadResult>
    generateTimetable(TimetableAiRequest request, std::function<TimetableReadResult(const QString&)> parser) = 0;
};

inline constexpr qsizetype kMaxTimetableFileBytes = 14 * 1024 * 1024;
inline constexpr int kMaxTimetableLessons = 120;
inline constexpr int kMaxTimetableTextLength = 80;
inline constexpr int kMaxCourseHintLength = 120;

class TimetableReader {
public:
    explicit TimetableReader(std::shared_ptr<PlannerAiAccess> access)
        : access_(std::move(access))
    {
    }
    // Throws TimetableReadException (unsupportedFile before any request for a bad size or type);
    // other errors of the AI call pass through.
    QCoro::Task<TimetableReadResult> readTimetable(TimetableFile file, QString courseHint, QString languageCode) const;

private:
    std::shared_ptr<PlannerAiAccess> access_;
};

// None by default; the shell fills it with an adapter over the AI client when there is one.
inline const Provider<std::shared_ptr<PlannerAiAccess>> plannerAiAccessProvider{
    [](Ref&) { return std::shared_ptr<PlannerAiAccess>(); }, KeepAlive::yes, "plannerAiAccess"};
// None without an AI access: the import then says the online AI is not available.
inline const Provider<std::shared_ptr<TimetableReader>> timetableReaderProvider{
    [](Ref& ref) {
        std::shared_ptr<PlannerAiAccess> access = ref.watch(plannerAiAccessProvider);
        return access ? std::make_shared<TimetableReader>(std::move(access)) : std::shared_ptr<TimetableReader>();
    },
    KeepAlive::yes, "timetableReader"};

// --- Request -------------------------------------------------------------------------------

// Double quotes become single quotes and line feeds spaces; at most 120 UTF-16 units, never
// ending inside a surrogate pair. The hint is trimmed first.
QString sanitizeCourseHint(const QString& hint);
QString buildTimetableUserPrompt(const QString& courseHint, const QString& languageCode);
const QString& timetableSystemInstruction();
const nlohmann::ordered_json& timetableResponseSchema();
// One user entry: the file as inlineData (standard Base64), then the prompt.
nlohmann::ordered_json timetableRequestContents(const TimetableFile& file, const QString& userPrompt);

// --- Reply ---------------------------------------------------------------------------------

// Throws TimetableFormatError ("not json", "not an object", "no lessons") or
// TimetableReadException(notATimetable).
TimetableReadResult parseTimetableReply(const QString& reply);
std::optional<TimetableLesson> parseTimetableLesson(const nlohmann::ordered_json& value);
// "8", "08:30", "8.30", "8h30" (spaces around allowed); 24:00 is 1440.
std::optional<int> parseTimetableTime(const nlohmann::ordered_json& value);
// "YYYY-MM-DD" (ASCII digits) of a real day in 2000..2100, as local midnight.
std::optional<QDateTime> parseTimetableDate(const nlohmann::ordered_json& value);
// White space folded and trimmed; none when empty; at most 80 UTF-16 units, never ending inside
// a surrogate pair.
std::optional<QString> cleanTimetableText(const nlohmann::ordered_json& value);
// By day, then start, then subject (code unit order).
int compareLessons(const TimetableLesson& a, const TimetableLesson& b);
// Sorted; touching or overlapping lessons of one day with the same subject, room and teacher merged.
std::vector<TimetableLesson> normalizeLessons(std::vector<TimetableLesson> lessons);

// The first `limit` UTF-16 units of the text, one fewer when the cut would split a surrogate pair.
QString cutBeforePair(const QString& text, int limit);

} // namespace brivane
