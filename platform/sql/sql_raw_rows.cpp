/*
 * Reads and builds select results whose cells sit in one flat array, row after row, with all text
 * and blob content packed in a second byte buffer. The worker feeds a Builder cell by cell, and
 * finish() freezes the data behind a shared pointer to const. Readers then go through cell(),
 * which does the range check, and decode on demand. A cell's value field is the integer itself,
 * the bits of a double, or an offset into the byte buffer, so its type must be looked at first.
 */
#include "platform/sql/sql_raw_rows.h"

#include <bit>

namespace brivane {

using detail::SqlRawCell;
using detail::SqlRawRowsData;

// Starts with an empty data object instead of a null pointer, because the accessors dereference
// data_ without a check.
SqlRawRows::SqlRawRows()
    : data_(std::make_shared<const SqlRawRowsData>())
{
}

SqlRawRows::SqlRawRows(std::shared_ptr<const SqlRawRowsData> data)
    : data_(std::move(data))
{
}

// Compares names exactly, case included; when two result columns share a name, the first one wins.
int SqlRawRows::columnIndex(QStringView name) const
{
    const auto& columns = data_->columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i] == name)
            return i;
    }
    return -1;
}

const SqlRawCell* SqlRawRows::cell(int row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= columnCount())
        return nullptr;
    // Row-major position: with 3 columns, row 2 column 1 is cell 2 * 3 + 1 = 7. The factors are
    // widened before the multiplication so that it is not done in int.
    return &data_->cells[size_t(row) * size_t(columnCount()) + size_t(column)];
}

SqlValue::Type SqlRawRows::type(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    return c ? c->type : SqlValue::Type::null;
}

QByteArrayView SqlRawRows::bytes(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    if (!c || (c->type != SqlValue::Type::text && c->type != SqlValue::Type::blob))
        return {};
    // For these two types the value field is an offset into the byte buffer. The view copies
    // nothing, so it must not outlive the shared data.
    return QByteArrayView(data_->bytes.data() + c->value, c->size);
}

SqlValue SqlRawRows::value(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    if (!c)
        return {};
    switch (c->type) {
    case SqlValue::Type::null:
        return {};
    case SqlValue::Type::integer:
        return SqlValue(c->value);
    case SqlValue::Type::real:
        return SqlValue(std::bit_cast<double>(c->value));
    case SqlValue::Type::text:
        return SqlValue(QString::fromUtf8(bytes(row, column)));
    case SqlValue::Type::blob:
        return SqlValue(bytes(row, column).toByteArray());
    }
    return {};
}

qint64 SqlRawRows::toInteger(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    // Only an exact type match takes the short way; NULL, other types and cells outside the result
    // go through SqlValue, which keeps one set of conversion rules.
    if (c && c->type == SqlValue::Type::integer)
        return c->value;
    return value(row, column).toInteger();
}

double SqlRawRows::toReal(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    if (c && c->type == SqlValue::Type::real)
        return std::bit_cast<double>(c->value);
    return value(row, column).toReal();
}

QString SqlRawRows::toText(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    if (c && c->type == SqlValue::Type::text)
        return QString::fromUtf8(bytes(row, column));
    return value(row, column).toText();
}

QByteArray SqlRawRows::toBytes(int row, int column) const
{
    const SqlRawCell* c = cell(row, column);
    if (c && (c->type == SqlValue::Type::text || c->type == SqlValue::Type::blob))
        return bytes(row, column).toByteArray();
    return value(row, column).toBytes();
}

bool SqlRawRows::operator==(const SqlRawRows& other) const
{
    if (data_ == other.data_)
        return true;
    // Equal shapes also guarantee that cell() returns no null pointer in the loop below.
    if (columns() != other.columns() || size() != other.size())
        return false;
    for (int row = 0; row < size(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (type(row, column) != other.type(row, column))
                return false;
            const SqlRawCell* mine = cell(row, column);
            const SqlRawCell* theirs = other.cell(row, column);
            const bool stored = mine->type == SqlValue::Type::text || mine->type == SqlValue::Type::blob;
            // For text and blobs the value field is only an offset and says nothing about the
            // content, so the bytes are compared. Reals are compared by their bits: 0.0 and -0.0
            // differ, while a NaN equals a NaN of the same bits.
            if (stored ? bytes(row, column) != other.bytes(row, column) : mine->value != theirs->value)
                return false;
        }
    }
    return true;
}

// --- Builder -------------------------------------------------------------------------------

SqlRawRows::Builder::Builder(QStringList columns)
{
    // Room for the first rows at once; larger results grow from there.
    data_.cells.reserve(size_t(columns.size()) * 64);
    data_.bytes.reserve(4096);
    data_.columns = std::move(columns);
}

void SqlRawRows::Builder::reserve(size_t cells, size_t bytes)
{
    data_.cells.reserve(cells);
    data_.bytes.reserve(bytes);
}

void SqlRawRows::Builder::addReal(double value)
{
    // Keeps the exact bit pattern in the integer field; a numeric conversion here would lose the
    // fraction.
    data_.cells.push_back({std::bit_cast<qint64>(value), 0, SqlValue::Type::real});
}

SqlRawRows SqlRawRows::Builder::finish()
{
    const size_t columns = size_t(data_.columns.size());
    // Integer division cuts to whole rows: 7 cells in 3 columns become 7 / 3 * 3 = 6. Without
    // columns the division would be by zero, so the cells are cleared instead.
    data_.cells.resize(columns == 0 ? 0 : data_.cells.size() / columns * columns);
    // The exchange also takes the column names, so rows added to this builder later would have no
    // columns to belong to.
    return SqlRawRows(std::make_shared<const SqlRawRowsData>(std::exchange(data_, {})));
}

} // namespace brivane
