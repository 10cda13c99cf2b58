#pragma once

// One change of a shared notebook as it travels: the item a pull brings, the op a push sends,
// the page of changes one pull answers with, and the limits an incoming row must keep before it
// may become a local row. Everything here is pure; the repository adds what needs the database.
//
//   SharedChangesPage page = sharedChangesPageFromJson(answer); // throws SharedAnswerError
//   if (strokeChangeAcceptable(change, strokeRowFromJson(*change.payload))) ...

#include "app/core/rows/rows.h"
#include "app/sync/sharing_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace brivane {

using SharedJson = nlohmann::ordered_json;

struct SharedChange {
    QString entity; // "notebook", "page", "stroke", "text", "image", "comment"; others are never applied
    QString id;     // the notebook id for "notebook"
    std::optional<QString> pageId;
    bool deleted = false;
    std::optional<SharedJson> payload; // upserts only
    std::optional<QString> memberId;   // incoming changes only

    bool operator==(const SharedChange&) const = default;
};

struct SharedChangesPage {
    qint64 rev = 0;
    bool more = false;
    QString title; // empty when the answer has none
    SharedRole role = SharedRole::viewer;
    QList<SharedChange> items;
    std::optional<QString> you;
    QStringList online; // names of the members present
};

// An answer of the server that does not have the shape the app relies on: a required key
// missing, a value of the wrong kind, a revision that is no finite 64-bit number.
class SharedAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON of a server's answer; discarded when it is no JSON. A number beyond the range of a
// double (1e400) is read as the largest double of its sign instead of failing the whole answer,
// so it is refused by every limit of the one value that carries it.
SharedJson parseSharedJson(const std::string& text);

SharedChange sharedChangeFromJson(const SharedJson& json);
// Keys "entity", "id", "pageId" (when present), "op", "payload" (upserts only), in that order.
SharedJson sharedChangeToJson(const SharedChange& change);
SharedChangesPage sharedChangesPageFromJson(const SharedJson& json);
// A JSON number as a 64-bit integer (a real is cut toward zero); SharedAnswerError otherwise.
qint64 sharedRevision(const SharedJson& json, const char* key);

// The limits of incoming rows, inclusive: a width of exactly 20000 passes, 20000.5 does not, and
// no NaN or infinity passes anything.
inline constexpr double kSharedMaxPageSide = 20000;
inline constexpr double kSharedMaxStrokeWidth = 1000;
inline constexpr double kSharedMaxOffset = 100000;
inline constexpr double kSharedMaxFontSize = 1000;

// What a row must hold for the change to be taken, before the database is asked whether its
// page and id fit the notebook.
bool pageChangeAcceptable(const SharedChange& change, const PageRow& row);
bool strokeChangeAcceptable(const SharedChange& change, const StrokeRow& row);
bool textChangeAcceptable(const SharedChange& change, const PageTextRow& row);
bool imageChangeAcceptable(const SharedChange& change, const PageImageRow& row);

// The incoming comment's "createdAt": integer milliseconds since the epoch, 0 for anything else
// and for instants beyond the range of a date.
qint64 sharedCommentCreatedAtMs(const SharedJson& payload);

} // namespace brivane
