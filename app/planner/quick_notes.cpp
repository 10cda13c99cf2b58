/*
 * Turns quick notes into stored JSON text and back, and keeps the list bounded. Writing converts
 * one note at a time; reading checks each array item by itself and drops the bad ones, so one
 * damaged entry does not cost the rest. The functions share no state: parsing, withQuickNote and
 * encoding chain to add a note to a stored text.
 */
#include "app/planner/quick_notes.h"

#include <cmath>

namespace brivane {

nlohmann::ordered_json quickNoteToJson(const QuickNote& note)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = note.id.toStdString();
    json["text"] = note.text.toStdString();
    json["at"] = note.at.toMSecsSinceEpoch();
    return json;
}

std::optional<QuickNote> readQuickNoteItem(const nlohmann::ordered_json& value)
{
    const nlohmann::ordered_json* id = jsonMember(value, "id");
    const nlohmann::ordered_json* text = jsonMember(value, "text");
    const nlohmann::ordered_json* at = jsonMember(value, "at");
    if (!id || !text || !at || !id->is_string() || !text->is_string() || !at->is_number())
        return std::nullopt;
    // Read as a double so that 1000.0 passes as well as 1000, while 1000.5 fails the floor test.
    // The range test has to come before the cast to qint64.
    const double ms = at->get<double>();
    // An integer within the date-time range; fractions and larger values are not notes.
    if (ms != std::floor(ms) || std::fabs(ms) > 8.64e15)
        return std::nullopt;
    return QuickNote{jsonString(*id), jsonString(*text),
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toLocalTime()};
}

QString encodeQuickNotes(const std::vector<QuickNote>& notes)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QuickNote& note : notes)
        array.push_back(quickNoteToJson(note));
    return jsonText(array);
}

std::vector<QuickNote> parseQuickNotes(const std::optional<QString>& text)
{
    std::vector<QuickNote> notes;
    if (!text || text->isEmpty())
        return notes;
    // The false turns exceptions off: broken text comes back as a discarded value, tested below.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return notes;
    for (const nlohmann::ordered_json& item : json)
        if (std::optional<QuickNote> note = readQuickNoteItem(item))
            notes.push_back(std::move(*note));
    return notes;
}

std::vector<QuickNote> withQuickNote(std::vector<QuickNote> notes, QuickNote note)
{
    notes.insert(notes.begin(), std::move(note));
    // With 50 notes the insert makes 51, and the resize drops the last, the oldest in a
    // newest-first list.
    if (notes.size() > size_t(kMaxQuickNotes))
        notes.resize(size_t(kMaxQuickNotes));
    return notes;
}

} // namespace brivane
