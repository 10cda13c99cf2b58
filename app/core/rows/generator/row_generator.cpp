// Writes the row classes and companions of the app's schema from its one description
// (appTables() in app/core/schema_tables.cpp), at build time:
//
//   brivane_row_gen <app_rows.h> <app_rows.cpp>
//
// Every table gets a row class (fields in column order, reader, column values, equality, hash,
// text form, row JSON, and the integrity check where the table has one); every table that names
// a companion gets it (value slots, insert constructor, full companion of a row, copy with
// changes, column values, text form, integrity check). The output is never committed.

#include "app/core/schema.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using brivane::ColumnDef;
using brivane::ColumnKind;
using brivane::TableDef;

std::string camelCase(const char* column)
{
    std::string out;
    bool upper = false;
    for (const char* c = column; *c; ++c) {
        if (*c == '_') {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return out;
}

std::string lowerFirst(std::string text)
{
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

const char* cppType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::text:
        return "QString";
    case ColumnKind::integer:
        return "qint64";
    case ColumnKind::real:
        return "double";
    case ColumnKind::boolean:
        return "bool";
    case ColumnKind::dateTime:
        return "QDateTime";
    case ColumnKind::bytes:
        return "QByteArray";
    }
    return "QString";
}

const char* kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::text:
        return "ColumnKind::text";
    case ColumnKind::integer:
        return "ColumnKind::integer";
    case ColumnKind::real:
        return "ColumnKind::real";
    case ColumnKind::boolean:
        return "ColumnKind::boolean";
    case ColumnKind::dateTime:
        return "ColumnKind::dateTime";
    case ColumnKind::bytes:
        return "ColumnKind::bytes";
    }
    return "ColumnKind::text";
}

std::string fieldType(const ColumnDef& column)
{
    const std::string type = cppType(column.kind);
    return column.nullable ? "std::optional<" + type + ">" : type;
}

// The single INTEGER key is SQLite's row id itself: such a table's companion has no rowid slot,
// and the key is not required when inserting.
bool keyIsRowId(const TableDef& table)
{
    if (table.primaryKey.size() != 1)
        return false;
    for (const auto& column : table.columns) {
        if (std::strcmp(column.name, table.primaryKey[0]) == 0)
            return column.kind == ColumnKind::integer;
    }
    return false;
}

bool requiredWhenInserting(const TableDef& table, const ColumnDef& column)
{
    if (column.nullable || column.defaultSql)
        return false;
    return !(keyIsRowId(table) && std::strcmp(column.name, table.primaryKey[0]) == 0);
}

std::string jsonKey(const TableDef& table, const ColumnDef& column)
{
    return table.jsonKeysAreColumnNames ? std::string(column.name) : camelCase(column.name);
}

void writeRowDeclaration(std::ostream& h, const TableDef& table)
{
    const std::string row = table.rowClass;
    if (table.companion)
        h << "struct " << table.companion << ";\n\n";
    h << "// One row of \"" << table.name << "\".\n";
    h << "struct " << row << " {\n";
    for (const auto& column : table.columns)
        h << "    " << fieldType(column) << " " << camelCase(column.name) << "{};\n";
    if (table.companion)
        h << "\n    using Companion = " << table.companion << ";";
    h << "\n    static constexpr const char* className = \"" << row << "\";\n";
    h << "    static constexpr std::array<const char*, " << table.columns.size() << "> fieldNames{";
    for (size_t i = 0; i < table.columns.size(); ++i)
        h << (i ? ", " : "") << '"' << camelCase(table.columns[i].name) << '"';
    h << "};\n";
    h << "    static const TableDef& table();\n";
    h << "    // Reads one result row; with a prefix, \"prefix.column\" is looked up.\n";
    h << "    static " << row << " read(const SqlRow& row, QStringView prefix = {});\n";
    h << "    static " << row
      << " fromJson(const RowJson& json, const ValueSerializer& serializer = defaultValueSerializer());\n";
    h << "    // Every column in column order; an empty optional field is left out.\n";
    h << "    ColumnValues toColumnValues() const;\n";
    h << "    RowJson toJson(const ValueSerializer& serializer = defaultValueSerializer()) const;\n";
    h << "    QString toString() const;\n";
    if (table.integrityCheck)
        h << "    VerificationOutcome checkRowIntegrity(bool forInsert = false) const;\n";
    h << "    // Field by field; a real NaN equals nothing (except as the very same value).\n";
    h << "    bool operator==(const " << row << "& other) const;\n";
    h << "};\n";
    h << "size_t qHash(const " << row << "& row, size_t seed = 0);\n";
    h << "RowJson " << lowerFirst(row) << "ToJson(const " << row
      << "& row, const ValueSerializer& serializer = defaultValueSerializer());\n\n";
}

void writeCompanionDeclaration(std::ostream& h, const TableDef& table)
{
    const std::string name = table.companion;
    const bool rowid = !keyIsRowId(table);
    h << "// Replacement slots for " << name << "::copyWithChanges: a given slot (absent included)\n"
      << "// replaces the old one.\n";
    h << "struct " << name << "Changes {\n";
    for (const auto& column : table.columns)
        h << "    std::optional<Value<" << fieldType(column) << ">> " << camelCase(column.name) << "{};\n";
    if (rowid)
        h << "    std::optional<Value<qint64>> rowid{};\n";
    h << "};\n\n";
    h << "// Partial row of \"" << table.name << "\" for inserts and updates.\n";
    h << "struct " << name << " {\n";
    for (const auto& column : table.columns)
        h << "    Value<" << fieldType(column) << "> " << camelCase(column.name) << "{};\n";
    if (rowid)
        h << "    Value<qint64> rowid{};\n";
    h << "\n    using Row = " << table.rowClass << ";\n";
    h << "    static constexpr const char* className = \"" << name << "\";\n";
    h << "    static const TableDef& table();\n";
    h << "    using Changes = " << name << "Changes;\n";
    h << "    // The values an insert cannot do without, and any other slots.\n";
    h << "    static " << name << " insert(";
    for (const auto& column : table.columns) {
        if (requiredWhenInserting(table, column))
            h << cppType(column.kind) << " " << camelCase(column.name) << ", ";
    }
    h << "const Changes& others = {});\n";
    h << "    // Every column present with the row's value (an empty optional field as null), rowid absent.\n";
    h << "    static " << name << " fromRow(const " << table.rowClass << "& row);\n";
    h << "    " << name << " copyWithChanges(const Changes& changes) const;\n";
    h << "    // The present slots in column order (a present null as NULL).\n";
    h << "    ColumnValues toColumnValues() const;\n";
    h << "    QString toString() const;\n";
    h << "    VerificationOutcome checkRowIntegrity(bool forInsert = false) const;\n";
    h << "    bool operator==(const " << name << "& other) const = default;\n";
    h << "};\n\n";
}

void writeRowDefinition(std::ostream& c, const TableDef& table)
{
    const std::string row = table.rowClass;
    c << "// --- " << row << "\n\n";
    c << "const TableDef& " << row << "::table()\n{\n    static const TableDef& t = appTable(\"" << table.name
      << "\");\n    return t;\n}\n\n";

    c << row << " " << row << "::read(const SqlRow& row, QStringView prefix)\n{\n";
    c << "    const RowReader r(row, prefix, className);\n    return " << row << "{\n";
    for (const auto& column : table.columns) {
        c << "        ." << camelCase(column.name) << " = r." << (column.nullable ? "optional" : "required") << "<"
          << cppType(column.kind) << ">(u\"" << column.name << "\"),\n";
    }
    c << "    };\n}\n\n";

    c << row << " " << row << "::fromJson(const RowJson& json, const ValueSerializer& s)\n{\n    return " << row
      << "{\n";
    for (const auto& column : table.columns) {
        c << "        ." << camelCase(column.name) << " = " << (column.nullable ? "decodeOptional" : "decodeRequired")
          << "<" << cppType(column.kind) << ">(s, json, \"" << jsonKey(table, column) << "\", " << kindName(column.kind)
          << "),\n";
    }
    c << "    };\n}\n\n";

    c << "ColumnValues " << row << "::toColumnValues() const\n{\n    ColumnValues values;\n    values.reserve("
      << table.columns.size() << ");\n";
    for (const auto& column : table.columns) {
        const std::string field = camelCase(column.name);
        if (column.nullable)
            c << "    if (" << field << ")\n        values.emplace_back(\"" << column.name << "\", SqlValue(*" << field
              << "));\n";
        else
            c << "    values.emplace_back(\"" << column.name << "\", SqlValue(" << field << "));\n";
    }
    c << "    return values;\n}\n\n";

    c << "RowJson " << row << "::toJson(const ValueSerializer& s) const\n{\n    RowJson json = RowJson::object();\n";
    for (const auto& column : table.columns) {
        c << "    json[\"" << jsonKey(table, column) << "\"] = s.toJson(fieldValue(" << camelCase(column.name)
          << "));\n";
    }
    c << "    return json;\n}\n\n";

    c << "QString " << row << "::toString() const\n{\n    QString out = QStringLiteral(\"" << row << "(\");\n";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string field = camelCase(table.columns[i].name);
        c << "    out += QLatin1String(\"" << (i ? ", " : "") << field << ": \");\n";
        c << "    appendValueText(out, " << field << ");\n";
    }
    c << "    out += QLatin1Char(')');\n    return out;\n}\n\n";

    if (table.integrityCheck) {
        c << "VerificationOutcome " << row << "::checkRowIntegrity(bool forInsert) const\n{\n";
        c << "    return checkColumnValues(table(), fieldNames, toColumnValues(), forInsert);\n}\n\n";
    }

    c << "bool " << row << "::operator==(const " << row << "& other) const\n{\n";
    c << "    if (this == &other)\n        return true;\n    return ";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string field = camelCase(table.columns[i].name);
        c << (i ? " &&\n           " : "") << field << " == other." << field;
    }
    c << ";\n}\n\n";

    c << "size_t qHash(const " << row << "& row, size_t seed)\n{\n";
    if (table.columns.size() == 1) {
        c << "    return hashValue(row." << camelCase(table.columns[0].name) << ", seed);\n}\n\n";
    } else {
        c << "    size_t h = seed;\n";
        for (const auto& column : table.columns)
            c << "    h = hashCombine(h, hashValue(row." << camelCase(column.name) << ", 0));\n";
        c << "    return h;\n}\n\n";
    }

    c << "RowJson " << lowerFirst(row) << "ToJson(const " << row
      << "& row, const ValueSerializer& serializer)\n{\n    return row.toJson(serializer);\n}\n\n";
}

void writeCompanionDefinition(std::ostream& c, const TableDef& table)
{
    const std::string name = table.companion;
    const bool rowid = !keyIsRowId(table);
    c << "// --- " << name << "\n\n";
    c << "const TableDef& " << name << "::table()\n{\n    return " << table.rowClass << "::table();\n}\n\n";

    c << name << " " << name << "::insert(";
    for (const auto& column : table.columns) {
        if (requiredWhenInserting(table, column))
            c << cppType(column.kind) << " " << camelCase(column.name) << ", ";
    }
    c << "const Changes& others)\n{\n    " << name << " companion;\n";
    for (const auto& column : table.columns) {
        if (requiredWhenInserting(table, column))
            c << "    companion." << camelCase(column.name) << " = std::move(" << camelCase(column.name) << ");\n";
    }
    c << "    return companion.copyWithChanges(others);\n}\n\n";

    c << name << " " << name << "::fromRow(const " << table.rowClass << "& row)\n{\n    " << name << " companion;\n";
    for (const auto& column : table.columns)
        c << "    companion." << camelCase(column.name) << " = row." << camelCase(column.name) << ";\n";
    c << "    return companion;\n}\n\n";

    c << name << " " << name << "::copyWithChanges(const Changes& changes) const\n{\n    " << name
      << " copy = *this;\n";
    for (const auto& column : table.columns) {
        const std::string field = camelCase(column.name);
        c << "    if (changes." << field << ")\n        copy." << field << " = *changes." << field << ";\n";
    }
    if (rowid)
        c << "    if (changes.rowid)\n        copy.rowid = *changes.rowid;\n";
    c << "    return copy;\n}\n\n";

    c << "ColumnValues " << name << "::toColumnValues() const\n{\n    ColumnValues values;\n";
    for (const auto& column : table.columns) {
        const std::string field = camelCase(column.name);
        c << "    if (" << field << ".present())\n        values.emplace_back(\"" << column.name << "\", SqlValue("
          << field << ".value()));\n";
    }
    if (rowid)
        c << "    if (rowid.present())\n        values.emplace_back(\"rowid\", SqlValue(rowid.value()));\n";
    c << "    return values;\n}\n\n";

    c << "QString " << name << "::toString() const\n{\n    QString out = QStringLiteral(\"" << name << "(\");\n";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string field = camelCase(table.columns[i].name);
        c << "    out += QLatin1String(\"" << (i ? ", " : "") << field << ": \");\n";
        c << "    appendSlotText(out, " << field << ");\n";
    }
    if (rowid)
        c << "    out += QLatin1String(\", rowid: \");\n    appendSlotText(out, rowid);\n";
    c << "    out += QLatin1Char(')');\n    return out;\n}\n\n";

    c << "VerificationOutcome " << name << "::checkRowIntegrity(bool forInsert) const\n{\n";
    c << "    return checkColumnValues(table(), Row::fieldNames, toColumnValues(), forInsert);\n}\n\n";
}

std::string header()
{
    std::ostringstream h;
    h << "#pragma once\n\n// Generated by brivane_row_gen from the schema description; do not edit.\n\n";
    h << "#include \"app/core/rows/row_json.h\"\n#include \"app/core/rows/row_support.h\"\n\n";
    h << "#include <array>\n#include <functional>\n#include <optional>\n\nnamespace brivane {\n\n";
    for (const TableDef* table : brivane::appTables()) {
        writeRowDeclaration(h, *table);
        if (table->companion)
            writeCompanionDeclaration(h, *table);
    }
    h << "} // namespace brivane\n\n";
    for (const TableDef* table : brivane::appTables()) {
        h << "template <>\nstruct std::hash<brivane::" << table->rowClass
          << "> {\n    size_t operator()(const brivane::" << table->rowClass
          << "& row) const noexcept { return brivane::qHash(row, 0); }\n};\n";
    }
    return h.str();
}

std::string source()
{
    std::ostringstream c;
    c << "// Generated by brivane_row_gen from the schema description; do not edit.\n\n";
    c << "#include \"app/core/rows/app_rows.h\"\n\n#include \"app/core/schema.h\"\n\nnamespace brivane {\n\n";
    for (const TableDef* table : brivane::appTables()) {
        writeRowDefinition(c, *table);
        if (table->companion)
            writeCompanionDefinition(c, *table);
    }
    c << "} // namespace brivane\n";
    return c.str();
}

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: brivane_row_gen <app_rows.h> <app_rows.cpp>\n";
        return 2;
    }
    if (!writeFile(argv[1], header()) || !writeFile(argv[2], source())) {
        std::cerr << "brivane_row_gen: cannot write the output files\n";
        return 1;
    }
    return 0;
}
