#pragma once

// The result of a select: the result-column names and the values, row after row. Cheap to copy
// (the data is shared) and immutable, so one result can go to several listeners.

#include "platform/sql/sql_value.h"

#include <QStringList>

#include <memory>

namespace brivane {

class SqlRows;

// One row of a result; valid while its SqlRows lives.
class SqlRow {
public:
    int columnCount() const;
    const SqlValue& value(int column) const;
    // The value of the result column named `name` ("id", or "notebooks.id" where a query labels
    // its columns so); NULL when the result has no such column.
    const SqlValue& value(QStringView name) const;
    bool has(QStringView name) const;

private:
    friend class SqlRows;
    SqlRow(const SqlRows* rows, int index)
        : rows_(rows)
        , index_(index)
    {
    }
    const SqlRows* rows_;
    int index_;
};

class SqlRows {
public:
    SqlRows()
        : data_(std::make_shared<Data>())
    {
    }
    SqlRows(QStringList columns, std::vector<SqlValue> values);

    const QStringList& columns() const { return data_->columns; }
    int columnCount() const { return int(data_->columns.size()); }
    int size() const { return columnCount() == 0 ? 0 : int(data_->values.size()) / columnCount(); }
    bool isEmpty() const { return size() == 0; }
    // The index of a result column, or -1.
    int columnIndex(QStringView name) const;

    SqlRow row(int index) const { return SqlRow(this, index); }
    SqlRow operator[](int index) const { return row(index); }
    const SqlValue& at(int row, int column) const { return data_->values[size_t(row) * columnCount() + column]; }

    class const_iterator {
    public:
        const_iterator(const SqlRows* rows, int index)
            : rows_(rows)
            , index_(index)
        {
        }
        SqlRow operator*() const { return rows_->row(index_); }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const SqlRows* rows_;
        int index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Equal when the column names and every value are equal.
    bool operator==(const SqlRows& other) const;

private:
    struct Data {
        QStringList columns;
        std::vector<SqlValue> values;
    };
    std::shared_ptr<const Data> data_;
};

// The outcome of a statement that writes.
struct SqlExecResult {
    qint64 changes = 0;         // rows changed by the statement itself (sqlite3_changes)
    qint64 lastInsertRowId = 0; // rowid of the last inserted row on the connection
};

} // namespace brivane
