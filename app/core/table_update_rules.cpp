/*
 * Turns foreign keys that have an ON DELETE action, and triggers, into rules that pair a change on
 * one table with the write it sets off on another. The app-wide list is derived on the first call
 * and then handed out by reference.
 */
#include "app/core/table_update_rules.h"

#include "app/core/schema.h"

namespace brivane {

std::vector<TableUpdateRule> deriveTableUpdateRules(const std::vector<SchemaEntity>& entities)
{
    std::vector<TableUpdateRule> rules;
    for (const auto& entity : entities) {
        if (entity.kind == SchemaEntityKind::table) {
            const QString child = QString::fromUtf8(entity.table->name);
            for (const auto& column : entity.table->columns) {
                const auto& key = column.references;
                // A column without a reference has a null key.table, so it is skipped before the
                // name is used. noAction writes nothing to the child.
                if (!key.table || key.onDelete == OnDelete::noAction)
                    continue;
                const UpdateKind result = key.onDelete == OnDelete::cascade ? UpdateKind::delete_ : UpdateKind::update;
                rules.push_back({QString::fromUtf8(key.table), UpdateKind::delete_, {{child, result}}});
            }
        } else if (entity.kind == SchemaEntityKind::trigger) {
            rules.push_back({QString::fromUtf8(entity.onTable),
                             entity.event,
                             {{QString::fromUtf8(entity.writesTable), UpdateKind::insert}}});
        }
    }
    return rules;
}

const std::vector<TableUpdateRule>& appTableUpdateRules()
{
    static const std::vector<TableUpdateRule> rules = deriveTableUpdateRules(appSchemaEntities());
    return rules;
}

} // namespace brivane
