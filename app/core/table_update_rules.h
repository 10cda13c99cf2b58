#pragma once

// The table-update rules of the app's schema: what SQLite writes on its own when a table
// changes. Each ON DELETE CASCADE gives "delete on the parent -> delete on the child", each
// ON DELETE SET NULL "delete on the parent -> update on the child", each trigger "its event on
// its table -> insert on the table it writes". They are derived from the schema description in
// entity order (a table's foreign keys in column order, a trigger its one rule): 70 in all.

#include "platform/sql/sql_schema.h"

#include <vector>

namespace brivane {

std::vector<TableUpdateRule> deriveTableUpdateRules(const std::vector<SchemaEntity>& entities);

// The rules of the app's schema (derived once).
const std::vector<TableUpdateRule>& appTableUpdateRules();

} // namespace brivane
