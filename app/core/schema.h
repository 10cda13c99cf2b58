#pragma once

// The schema of "varnelode.sqlite", described once: the 36 tables with their columns, keys and
// foreign-key actions, and the 84 entities (tables, full-text tables, indexes, triggers) in the
// order a new database creates them. Everything else (CREATE statements, the table-update rules,
// typed writes, row code) is derived from this description.

#include "platform/sql/sql_schema.h"

#include <QAnyStringView>

#include <vector>

namespace brivane {

inline constexpr int kAppSchemaVersion = 18;

// The 36 tables, in the order the schema declares them.
const std::vector<const TableDef*>& appTables();
// The table of that SQL name; a name that is no table of the schema is a programming error
// (it throws std::out_of_range).
const TableDef& appTable(QAnyStringView name);

// The 84 entities in creation order; the same objects on every call.
const std::vector<SchemaEntity>& appSchemaEntities();

} // namespace brivane
