#pragma once

// What a write changed, as (table, kind of update) pairs, and the rules that widen such a set
// with the writes SQLite makes on its own (foreign-key actions and triggers), so that watchers
// of every table that really changed re-run.

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace brivane {

enum class UpdateKind { insert, update, delete_ };

struct TableUpdate {
    QString table;
    std::optional<UpdateKind> kind; // none: any kind

    bool operator==(const TableUpdate& other) const { return table == other.table && kind == other.kind; }
    bool operator<(const TableUpdate& other) const
    {
        if (table != other.table)
            return table < other.table;
        return kind < other.kind;
    }
};

using TableUpdates = std::set<TableUpdate>;

// One rule: a `sourceKind` update of `sourceTable` (any kind when none) also makes `results`.
struct TableUpdateRule {
    QString sourceTable;
    std::optional<UpdateKind> sourceKind;
    std::vector<TableUpdate> results;
};

// Adds the results of every matching rule, and of the rules those results match, until nothing
// new is added. A rule matches an update of its table when either gives no kind or both agree.
TableUpdates expandTableUpdates(const TableUpdates& updates, const std::vector<TableUpdateRule>& rules);

// Whether any update names one of `tables` (whatever its kind).
bool touchesAnyTable(const TableUpdates& updates, const std::set<QString>& tables);

QString updateKindName(UpdateKind kind);

} // namespace brivane
