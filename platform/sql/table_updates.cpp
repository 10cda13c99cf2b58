/*
 * Follows rules from the tables a write changes to the further tables changed as a result, and
 * tests such a set against given tables.
 */
#include "platform/sql/table_updates.h"

#include <deque>

namespace brivane {

TableUpdates expandTableUpdates(const TableUpdates& updates, const std::vector<TableUpdateRule>& rules)
{
    TableUpdates result = updates;
    std::deque<TableUpdate> toExamine(updates.begin(), updates.end());
    while (!toExamine.empty()) {
        const TableUpdate update = toExamine.front();
        toExamine.pop_front();
        for (const auto& rule : rules) {
            if (rule.sourceTable != update.table)
                continue;
            // A kind missing on either side matches, so an update of unknown kind sets off a
            // table's insert, update and delete rules alike.
            if (update.kind && rule.sourceKind && *update.kind != *rule.sourceKind)
                continue;
            for (const auto& added : rule.results) {
                // Only updates new to the set are queued, so rules that form a circle, A to B and
                // B to A, still come to an end.
                if (result.insert(added).second)
                    toExamine.push_back(added);
            }
        }
    }
    return result;
}

bool touchesAnyTable(const TableUpdates& updates, const std::set<QString>& tables)
{
    for (const auto& update : updates) {
        if (tables.count(update.table))
            return true;
    }
    return false;
}

QString updateKindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::insert:
        return QStringLiteral("insert");
    case UpdateKind::update:
        return QStringLiteral("update");
    case UpdateKind::delete_:
        return QStringLiteral("delete");
    }
    return {};
}

} // namespace brivane
