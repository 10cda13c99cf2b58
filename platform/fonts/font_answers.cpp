#include "platform/fonts/font_answers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace brivane::font_answers {

namespace {

// A list larger than this is not one the program wrote.
constexpr qint64 kMaxListBytes = 64 * 1024;

struct Answer {
    FcPattern* asked = nullptr;       // the question, as the drawing thread will ask it
    FcPattern* substituted = nullptr; // fontconfig's substitution of it
    FcPattern* defaulted = nullptr;   // that with fontconfig's defaults, as the match is asked
    FcPattern* matched = nullptr;
    FcConfig* config = nullptr; // under which configuration
    int fontCount = 0;          // and with how many fonts
};

struct State {
    std::mutex lock;
    QString listPath;
    std::vector<QByteArray> listed;             // the questions read at install()
    std::deque<Answer> answers;                 // stays where it is while answers are added
    std::atomic<std::thread::id> drawingThread; // no thread's id until install()
    std::vector<FcPattern*> asked;              // first asked first, at most kMaxListed
};

// Never destroyed: fontconfig may be asked from any thread up to the process's end.
State& state()
{
    static State* const instance = new State;
    return *instance;
}

// The match that the substitution just answered on this thread is for.
struct Pending {
    const FcPattern* pattern = nullptr;
    const Answer* answer = nullptr;
};
thread_local Pending t_pending;

bool namesFile(const FcPattern* pattern)
{
    FcChar8* file = nullptr;
    return FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch;
}

int fontCount(FcConfig* config)
{
    int count = 0;
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        if (const FcFontSet* fonts = FcConfigGetFonts(config, set))
            count += fonts->nfont;
    }
    return count;
}

bool stillHolds(const Answer& answer)
{
    FcConfig* const current = FcConfigGetCurrent();
    return answer.config == current && answer.fontCount == fontCount(current);
}

void destroy(FcPattern* pattern)
{
    if (pattern)
        FcPatternDestroy(pattern);
}

void destroy(Answer& answer)
{
    for (FcPattern* pattern : {answer.asked, answer.substituted, answer.defaulted, answer.matched})
        destroy(pattern);
}

// Makes `pattern` hold what `from` holds, value for value. Each value is put in front of those
// already added, last first, as appending walks the whole list every time.
void replaceContents(FcPattern* pattern, const FcPattern* from)
{
    std::vector<const char*> objects;
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (FcPatternIterIsValid(pattern, &it)) {
        do
            objects.push_back(FcPatternIterGetObject(pattern, &it));
        while (FcPatternIterNext(pattern, &it));
    }
    for (const char* object : objects)
        FcPatternDel(pattern, object);

    std::vector<std::pair<FcValue, FcValueBinding>> values;
    FcPatternIterStart(from, &it);
    if (!FcPatternIterIsValid(from, &it))
        return;
    do {
        const char* object = FcPatternIterGetObject(from, &it);
        const int count = FcPatternIterValueCount(from, &it);
        values.clear();
        for (int i = 0; i < count; ++i) {
            FcValue value;
            FcValueBinding binding;
            if (FcPatternIterGetValue(from, &it, i, &value, &binding) == FcResultMatch)
                values.emplace_back(value, binding);
        }
        for (auto value = values.rbegin(); value != values.rend(); ++value) {
            // Bound "same" reads back as strong: fontconfig offers no other way to add it, and
            // the match that reads bindings is answered from the worker's own pattern.
            if (value->second == FcValueBindingWeak)
                FcPatternAddWeak(pattern, object, value->first, FcFalse);
            else
                FcPatternAdd(pattern, object, value->first, FcFalse);
        }
    } while (FcPatternIterNext(from, &it));
}

const Answer* answerFor(const FcPattern* pattern)
{
    State& s = state();
    const std::lock_guard guard(s.lock);
    for (const Answer& answer : s.answers) {
        if (FcPatternEqual(answer.asked, pattern))
            return stillHolds(answer) ? &answer : nullptr;
    }
    return nullptr;
}

void remember(const FcPattern* pattern)
{
    State& s = state();
    const std::lock_guard guard(s.lock);
    if (std::ssize(s.asked) >= kMaxListed)
        return;
    for (const FcPattern* earlier : s.asked) {
        if (FcPatternEqual(earlier, pattern))
            return;
    }
    if (FcPattern* copy = FcPatternDuplicate(pattern))
        s.asked.push_back(copy);
}

std::vector<QByteArray> readList(const QString& path)
{
    std::vector<QByteArray> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes)
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray question = line.trimmed();
        if (!question.isEmpty() && std::ssize(lines) < kMaxListed)
            lines.push_back(question);
    }
    return lines;
}

// Whether every question asked is listed, in whatever order. The order the drawing thread asks
// in, and whether one engine is set up before the first frame or after it, vary with what arrives
// when; rewriting the list for that alone would cost a write at every other quit, and a listed
// question nobody asks costs only the worker's time.
bool allListed(std::vector<QByteArray> asked, std::vector<QByteArray> listed)
{
    std::sort(asked.begin(), asked.end());
    std::sort(listed.begin(), listed.end());
    return std::includes(listed.begin(), listed.end(), asked.begin(), asked.end());
}

// The list is a cache, which a crash may at worst cost one start's answers, so it is replaced
// without waiting for the disk: waiting (QSaveFile's sync) made the quit 60 ms longer.
bool replaceList(const QString& path, const std::vector<QByteArray>& lines)
{
    const QString written = path + QStringLiteral(".new");
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = true;
    for (const QByteArray& line : lines)
        ok = ok && file.write(line + '\n') == line.size() + 1;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError &&
        std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(written);
    return ok;
}

} // namespace

void install(const QString& listPath)
{
    State& s = state();
    std::vector<QByteArray> listed = readList(listPath);
    const std::lock_guard guard(s.lock);
    for (Answer& answer : s.answers)
        destroy(answer);
    s.answers.clear();
    for (FcPattern* pattern : s.asked)
        destroy(pattern);
    s.asked.clear();
    s.listPath = listPath;
    s.listed = std::move(listed);
    s.drawingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    t_pending = {};
}

void workOutAhead()
{
    State& s = state();
    std::vector<QByteArray> listed;
    {
        const std::lock_guard guard(s.lock);
        listed = s.listed;
    }
    for (const QByteArray& line : listed) {
        Answer answer;
        answer.asked = FcNameParse(reinterpret_cast<const FcChar8*>(line.constData()));
        if (!answer.asked || !namesFile(answer.asked)) {
            destroy(answer);
            continue;
        }
        answer.config = FcConfigGetCurrent();
        answer.fontCount = fontCount(answer.config);
        answer.substituted = FcPatternDuplicate(answer.asked);
        if (!answer.substituted || !FcConfigSubstitute(nullptr, answer.substituted, FcMatchPattern)) {
            destroy(answer);
            continue;
        }
        answer.defaulted = FcPatternDuplicate(answer.substituted);
        if (answer.defaulted) {
            FcDefaultSubstitute(answer.defaulted);
            FcResult result;
            answer.matched = FcFontMatch(nullptr, answer.defaulted, &result);
        }
        if (!answer.matched) {
            destroy(answer);
            continue;
        }
        const std::lock_guard guard(s.lock);
        s.answers.push_back(answer);
    }
}

FcBool substitute(SubstituteFunction real, FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    // Only the question Qt asks to set up an engine: the current configuration, a named file.
    if (config || kind != FcMatchPattern || !pattern || !namesFile(pattern))
        return real(config, pattern, kind);
    t_pending = {};
    if (std::this_thread::get_id() == state().drawingThread.load(std::memory_order_relaxed))
        remember(pattern);
    const Answer* answer = answerFor(pattern);
    if (!answer)
        return real(config, pattern, kind);
    replaceContents(pattern, answer->substituted);
    t_pending = {pattern, answer};
    return FcTrue;
}

FcPattern* match(MatchFunction real, FcConfig* config, FcPattern* pattern, FcResult* result)
{
    const Pending pending = std::exchange(t_pending, Pending{});
    if (pending.answer && pending.pattern == pattern && !config && FcPatternEqual(pattern, pending.answer->defaulted) &&
        stillHolds(*pending.answer)) {
        if (FcPattern* copy = FcPatternDuplicate(pending.answer->matched)) {
            if (result)
                *result = FcResultMatch;
            return copy;
        }
    }
    return real(config, pattern, result);
}

bool save()
{
    State& s = state();
    std::vector<QByteArray> lines;
    QString path;
    {
        const std::lock_guard guard(s.lock);
        for (const FcPattern* pattern : s.asked) {
            if (FcChar8* text = FcNameUnparse(const_cast<FcPattern*>(pattern))) {
                lines.emplace_back(reinterpret_cast<const char*>(text));
                FcStrFree(text);
            }
        }
        if (lines.empty() || allListed(lines, s.listed))
            return true;
        path = s.listPath;
    }
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return replaceList(path, lines);
}

} // namespace brivane::font_answers
