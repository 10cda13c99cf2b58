/*
 * Translates shared notebook changes between JSON and the app's structs and tests whether incoming
 * rows keep their limits. A server answer goes through parseSharedJson, then
 * sharedChangesPageFromJson, which reads each item with sharedChangeFromJson; sharedChangeToJson
 * is the way out for a push. A wrong shape in a key that is read strictly throws
 * SharedAnswerError, while a row outside its limits only makes the matching acceptable function
 * return false. Nothing here keeps state.
 */
#include "app/sync/shared_change.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brivane {

namespace {

// The pointer leads into the object and lasts only as long as that object is unchanged. An absent
// key, or a value that is no object, gives nullptr; a key holding JSON null gives a pointer to
// that null, so callers test for it themselves.
const SharedJson* member(const SharedJson& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString requiredText(const SharedJson& object, const char* key)
{
    const SharedJson* value = member(object, key);
    if (!value || !value->is_string())
        throw SharedAnswerError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(value->get<std::string>());
}

// A text, none for null or an absent key; another kind is the server's fault.
std::optional<QString> optionalText(const SharedJson& object, const char* key)
{
    const SharedJson* value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw SharedAnswerError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(value->get<std::string>());
}

// Lenient on purpose of the flags: absent, null, 1 and "true" all count as false, and nothing
// throws.
bool literalTrue(const SharedJson& object, const char* key)
{
    const SharedJson* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool finiteWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Zero is refused here, unlike in finiteWithin, because sides, stroke widths and font sizes must
// have some extent.
bool positiveUpTo(double value, double high)
{
    return std::isfinite(value) && value > 0 && value <= high;
}

bool offsetAcceptable(double value)
{
    return finiteWithin(value, -kSharedMaxOffset, kSharedMaxOffset);
}

// The ids inside the payload must repeat those of the change around it, otherwise a change
// announced for one row could write another. A change without a pageId fails.
bool childIdsMatch(const SharedChange& change, const QString& rowId, const QString& rowPageId)
{
    return rowId == change.id && change.pageId && rowPageId == *change.pageId;
}

// The text with every number token that overflows a double replaced by the largest double of
// its sign; strings are left as they are.
std::string clampOverflowingNumbers(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            inString = c != '"';
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == 'e' ||
                    text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            // The scan takes any run of number characters without checking the grammar; a
            // malformed token that does not overflow is copied unchanged and left for the parser
            // to refuse. For 1e400 strtod gives infinity and the largest double is written
            // instead.
            const std::string token = text.substr(i, end - i);
            const double value = std::strtod(token.c_str(), nullptr);
            if (std::isinf(value))
                out += value < 0 ? "-1.7976931348623157e308" : "1.7976931348623157e308";
            else
                out += token;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

SharedJson parseSharedJson(const std::string& text)
{
    try {
        // The out_of_range handler must stand before the general one, its base class. It falls
        // through to the second parse, whereas any other parse error ends in a discarded value.
        return SharedJson::parse(text);
    } catch (const nlohmann::json::out_of_range&) {
        // A number too large for a double (the parser refuses it outright).
    } catch (const nlohmann::json::exception&) {
        return SharedJson(SharedJson::value_t::discarded);
    }
    return SharedJson::parse(clampOverflowingNumbers(text), nullptr, /*allow_exceptions=*/false);
}

qint64 sharedRevision(const SharedJson& json, const char* key)
{
    const SharedJson* value = member(json, key);
    if (!value || !value->is_number())
        throw SharedAnswerError(std::string("\"") + key + "\" is not a number");
    if (value->is_number_integer()) {
        // Checked while still unsigned, since a value above the signed maximum would turn negative
        // in the conversion below.
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw SharedAnswerError(std::string("\"") + key + "\" is beyond 64 bits");
        return value->get<qint64>();
    }
    const double real = value->get<double>();
    // 2^63 itself is out of range; every double below it converts.
    if (!std::isfinite(real) || std::fabs(real) >= 9223372036854775808.0)
        throw SharedAnswerError(std::string("\"") + key + "\" is no finite 64-bit number");
    // 7.9 becomes 7 and -7.9 becomes -7. A 1e400 clamped by parseSharedJson is still far above
    // 2^63 and has been refused above.
    return qint64(real);
}

SharedChange sharedChangeFromJson(const SharedJson& json)
{
    if (!json.is_object())
        throw SharedAnswerError("an item is not an object");
    SharedChange change;
    change.entity = requiredText(json, "entity");
    change.id = requiredText(json, "id");
    change.pageId = optionalText(json, "pageId");
    change.deleted = literalTrue(json, "deleted");
    // A null payload counts as absent. An upsert without a payload is let through as well, so
    // users of the change must test payload before reading it.
    if (const SharedJson* payload = member(json, "payload"); payload && !payload->is_null()) {
        if (!payload->is_object())
            throw SharedAnswerError("\"payload\" is not an object");
        change.payload = *payload;
    }
    change.memberId = optionalText(json, "memberId");
    // Read to refuse an answer of the wrong shape; the page's own revision is what is stored.
    if (const SharedJson* rev = member(json, "rev"); rev && !rev->is_null())
        (void)sharedRevision(json, "rev");
    return change;
}

SharedJson sharedChangeToJson(const SharedChange& change)
{
    SharedJson op = SharedJson::object();
    op["entity"] = change.entity.toStdString();
    op["id"] = change.id.toStdString();
    if (change.pageId)
        op["pageId"] = change.pageId->toStdString();
    op["op"] = change.deleted ? "delete" : "upsert";
    // A delete drops a payload even if one is set, and an upsert without one sends an empty
    // object. The memberId is not sent.
    if (!change.deleted)
        op["payload"] = change.payload.value_or(SharedJson::object());
    return op;
}

SharedChangesPage sharedChangesPageFromJson(const SharedJson& json)
{
    if (!json.is_object())
        throw SharedAnswerError("the changes page is not an object");
    SharedChangesPage page;
    page.rev = sharedRevision(json, "rev");
    page.more = literalTrue(json, "more");
    page.title = optionalText(json, "title").value_or(QString());
    page.role = parseSharedRole(optionalText(json, "role"));
    const SharedJson* items = member(json, "items");
    if (!items || !items->is_array())
        throw SharedAnswerError("\"items\" is not a list");
    // One malformed item throws and with it the whole page is lost, so no caller gets a page with
    // silent gaps.
    for (const SharedJson& item : *items)
        page.items.append(sharedChangeFromJson(item));
    page.you = optionalText(json, "you");
    // The list of names is read leniently: entries of the wrong shape are skipped, and a missing
    // list leaves online empty.
    if (const SharedJson* online = member(json, "online"); online && online->is_array()) {
        for (const SharedJson& entry : *online) {
            if (!entry.is_object())
                continue;
            const SharedJson* name = member(entry, "name");
            if (name && name->is_string())
                page.online.append(QString::fromStdString(name->get<std::string>()));
        }
    }
    return page;
}

// Only the id is compared, as a page row is not the child of another page here.
bool pageChangeAcceptable(const SharedChange& change, const PageRow& row)
{
    return row.id == change.id && positiveUpTo(row.width, kSharedMaxPageSide) &&
        positiveUpTo(row.height, kSharedMaxPageSide);
}

// A base width of 1000 passes; 0 and 1000.5 do not.
bool strokeChangeAcceptable(const SharedChange& change, const StrokeRow& row)
{
    return childIdsMatch(change, row.id, row.pageId) && positiveUpTo(row.baseWidth, kSharedMaxStrokeWidth);
}

bool textChangeAcceptable(const SharedChange& change, const PageTextRow& row)
{
    return childIdsMatch(change, row.id, row.pageId) && offsetAcceptable(row.x) && offsetAcceptable(row.y) &&
        positiveUpTo(row.width, kSharedMaxPageSide) && positiveUpTo(row.fontSize, kSharedMaxFontSize);
}

bool imageChangeAcceptable(const SharedChange& change, const PageImageRow& row)
{
    return childIdsMatch(change, row.id, row.pageId) && offsetAcceptable(row.x) && offsetAcceptable(row.y) &&
        positiveUpTo(row.width, kSharedMaxPageSide) && positiveUpTo(row.height, kSharedMaxPageSide);
}

qint64 sharedCommentCreatedAtMs(const SharedJson& payload)
{
    const SharedJson* value = member(payload, "createdAt");
    if (!value || !value->is_number_integer())
        return 0;
    // The parser stores non-negative integers as unsigned, so this is the usual branch; comparing
    // before the cast keeps huge values from wrapping to negative ones. Negative instants take the
    // signed branch below. A real such as 5.0 has already returned 0.
    if (value->is_number_unsigned()) {
        const quint64 ms = value->get<quint64>();
        return ms > 8639999999999999ULL ? 0 : qint64(ms);
    }
    const qint64 ms = value->get<qint64>();
    return (ms > 8639999999999999LL || ms < -8639999999999999LL) ? 0 : ms;
}

} // namespace brivane
