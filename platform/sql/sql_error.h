#pragma once

// The one failure type of the SQL layer. `kind` says where it came from; for statements that
// SQLite refused, `code` is SQLite's extended result code (SQLITE_CONSTRAINT_FOREIGNKEY, ...).

#include <QString>

#include <stdexcept>

namespace brivane {

enum class SqlFailure {
    sqlite,      // SQLite refused a statement (constraint, syntax, busy past the time-out...)
    open,        // the database file could not be located or opened
    closed,      // the database was closed, or is closing, before the request was made
    migration,   // the schema could not be brought to the expected version
    invalidData, // a typed write failed its check before any SQL ran
    misuse,      // a request the layer refuses by design (see the message)
};

class SqlException : public std::runtime_error {
public:
    SqlException(SqlFailure kind, const QString& message, int code = 0)
        : std::runtime_error(message.toStdString())
        , kind_(kind)
        , code_(code)
        , message_(message)
    {
    }

    SqlFailure kind() const { return kind_; }
    // SQLite's extended result code, 0 when the failure did not come from SQLite.
    int code() const { return code_; }
    // The primary result code (SQLITE_CONSTRAINT for every constraint failure).
    int primaryCode() const { return code_ & 0xff; }
    const QString& message() const { return message_; }

private:
    SqlFailure kind_;
    int code_;
    QString message_;
};

} // namespace brivane
