#pragma once

// The result of a select with its text and blob cells kept as the bytes SQLite gave: the worker
// copies them into one buffer instead of building a QString or QByteArray per cell, and the
// reader decodes only the cells it reads, into the values it keeps. For large results that the
// caller turns into its own values anyway, where one string per cell on the worker is most of
// the cost of the read. Cheap to copy (the data is shared) and immutable.
//
// Every accessor takes (row, column); a cell outside the result reads as NULL. The conversions
// are SqlValue's: toInteger(r, c) is value(r, c).toInteger(), without building the value when
// the cell already has the asked type.

#include "platform/sql/sql_value.h"

#include <QByteArrayView>
#include <QStringList>

#include <memory>
#include <vector>

namespace brivane {

namespace detail {

// One cell: the integer, the double's bits, or where its bytes are in the buffer.
struct SqlRawCell {
    qint64 value = 0;
    qint32 size = 0;
    SqlValue::Type type = SqlValue::Type::null;
};

struct SqlRawRowsData {
    QStringList columns;
    std::vector<SqlRawCell> cells;
    std::vector<char> bytes;
};

} // namespace detail

class SqlRawRows {
public:
    SqlRawRows();

    const QStringList& columns() const { return data_->columns; }
    int columnCount() const { return int(data_->columns.size()); }
    int size() const { return columnCount() == 0 ? 0 : int(data_->cells.size()) / columnCount(); }
    bool isEmpty() const { return size() == 0; }
    // The index of a result column, or -1.
    int columnIndex(QStringView name) const;

    SqlValue::Type type(int row, int column) const;
    bool isNull(int row, int column) const { return type(row, column) == SqlValue::Type::null; }
    qint64 toInteger(int row, int column) const;
    double toReal(int row, int column) const;
    QString toText(int row, int column) const;
    QByteArray toBytes(int row, int column) const;
    // The bytes of a text (UTF-8) or blob cell, valid while these rows live; empty otherwise.
    QByteArrayView bytes(int row, int column) const;
    // The cell as the value SqlRows would hold.
    SqlValue value(int row, int column) const;

    // Fills a result cell by cell, row after row (what the worker does while it steps).
    class Builder {
    public:
        explicit Builder(QStringList columns);
        // Room for this many cells and bytes of text and blobs, so that the buffers need not grow.
        void reserve(size_t cells, size_t bytes);
        void addNull() { data_.cells.push_back({}); }
        void addInteger(qint64 value) { data_.cells.push_back({value, 0, SqlValue::Type::integer}); }
        void addReal(double value);
        void addText(const char* utf8, qsizetype size) { addBytes(utf8, size, SqlValue::Type::text); }
        void addBlob(const void* data, qsizetype size)
        {
            addBytes(static_cast<const char*>(data), size, SqlValue::Type::blob);
        }
        // The rows; a partly filled last row is dropped. The builder is empty afterwards.
        SqlRawRows finish();

    private:
        void addBytes(const char* first, qsizetype size, SqlValue::Type type)
        {
            data_.cells.push_back({qint64(data_.bytes.size()), qint32(size), type});
            data_.bytes.insert(data_.bytes.end(), first, first + size);
        }
        detail::SqlRawRowsData data_;
    };

    // Equal when the column names and every cell are equal.
    bool operator==(const SqlRawRows& other) const;

private:
    explicit SqlRawRows(std::shared_ptr<const detail::SqlRawRowsData> data);
    const detail::SqlRawCell* cell(int row, int column) const;

    std::shared_ptr<const detail::SqlRawRowsData> data_;
};

} // namespace brivane
