#pragma once

// Quick notes: short free texts kept outside the database, as one JSON array under
// "planner.quick_notes", newest first and at most 50, each {"id", "text", "at" in ms}.

#include "app/core/json_text.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

inline constexpr char kQuickNotesKey[] = "planner.quick_notes";
inline constexpr int kMaxQuickNotes = 50;

struct QuickNote {
    QString id;
    QString text;
    QDateTime at; // local time
    bool operator==(const QuickNote&) const = default;
};

nlohmann::ordered_json quickNoteToJson(const QuickNote& note);
// A note from {"id": text, "text": text, "at": integer ms since the epoch}; else none.
std::optional<QuickNote> readQuickNoteItem(const nlohmann::ordered_json& value);
// The compact JSON array of the notes, in their order.
QString encodeQuickNotes(const std::vector<QuickNote>& notes);
// The valid notes of a stored array; nothing for an absent, unreadable or non-array text.
std::vector<QuickNote> parseQuickNotes(const std::optional<QString>& text);
// The note in front of the list, which keeps its newest 50.
std::vector<QuickNote> withQuickNote(std::vector<QuickNote> notes, QuickNote note);

} // namespace brivane
