#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure of the database engine or of the data layer; carries the message the user sees.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program's own refusal: the message has already been shown; the action just stops.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace db
