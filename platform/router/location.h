#pragma once

// A location is the path plus query of a URL-like text, such as "/notebook/abc?page=3".
// Parsing is forgiving (any external text gives some location, never an error); printing gives
// one canonical text, so two spellings of the same place compare and key equal.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace brivane {

using QueryItems = QList<std::pair<QString, QString>>;

class Location {
public:
    // The root location "/".
    Location() = default;
    // From decoded path segments and decoded query items (kept in order).
    Location(QStringList segments, QueryItems query);

    // Parses "path?query#fragment": the fragment is dropped, a missing leading slash is added,
    // empty segments (trailing or doubled slashes) are dropped, path segments and query items
    // are percent-decoded, and '+' in the query reads as a space. A query item without '='
    // has the empty value.
    static Location parse(QStringView text);

    // Builds a location from a path (parsed like `parse`, so it may carry %-escapes) and plain
    // query values, which are encoded when printed.
    static Location fromParts(QStringView path, QueryItems query = {});

    // Decoded path segments: "/notebooks/folder/f%201" gives {"notebooks", "folder", "f 1"}.
    const QStringList& segments() const { return segments_; }
    // Every query item in order, decoded; a key may appear more than once.
    const QueryItems& queryItems() const { return query_; }

    // The value of a query key; when it is repeated the last one wins. None when absent.
    std::optional<QString> queryValue(QStringView key) const;
    // Every value of a repeated key, in order.
    QStringList queryValues(QStringView key) const;

    // Canonical encoded path ("/" for the root) and the whole text, path plus "?query".
    QString path() const;
    QString toString() const;

    bool operator==(const Location& other) const = default;

private:
    QStringList segments_;
    QueryItems query_;
};

} // namespace brivane
