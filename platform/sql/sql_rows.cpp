/*
 * Gives checked access to a shared select result by column position or name, with unknown columns
 * reading as NULL.
 */
#include "platform/sql/sql_rows.h"

namespace brivane {

namespace {
// One lasting NULL, so that value() can return a reference even when there is no cell to refer to.
const SqlValue& nullValue()
{
    static const SqlValue null;
    return null;
}
} // namespace

SqlRows::SqlRows(QStringList columns, std::vector<SqlValue> values)
    : data_(std::make_shared<Data>(Data{std::move(columns), std::move(values)}))
{
}

int SqlRows::columnIndex(QStringView name) const
{
    const auto& columns = data_->columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i] == name)
            return i;
    }
    return -1;
}

bool SqlRows::operator==(const SqlRows& other) const
{
    return data_ == other.data_ || (data_->columns == other.data_->columns && data_->values == other.data_->values);
}

int SqlRow::columnCount() const
{
    return rows_->columnCount();
}

const SqlValue& SqlRow::value(int column) const
{
    // at() does no range check, so the column is checked here; the row index is taken as given.
    if (column < 0 || column >= rows_->columnCount())
        return nullValue();
    return rows_->at(index_, column);
}

const SqlValue& SqlRow::value(QStringView name) const
{
    // A missing name arrives as -1, which the range check turns into NULL.
    return value(rows_->columnIndex(name));
}

bool SqlRow::has(QStringView name) const
{
    return rows_->columnIndex(name) >= 0;
}

} // namespace brivane
