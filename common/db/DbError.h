#pragma once

#include <QString>

#include <stdexcept>

namespace gv::db {

// The text callers show when a data source cannot be reached.
inline constexpr const char* kConnectFailedText = "Unable to establish DB connection";

// A failing engine call: the message is the driver's text (or ours for
// misuse such as an unknown table or index name).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace gv::db
