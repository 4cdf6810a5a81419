#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure the user is told about, with the message to show. `ui::guarded` catches this one type;
// database, file, picture and template failures derive from it. It lives here, in the lowest
// layer, because every other layer (the report engine included) throws it.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

// A file the program could not read or write: the message names it and says why.
class FileError : public UserError {
public:
    using UserError::UserError;
};

// A picture that cannot be taken: unreadable, cut short or too large.
class PictureError : public UserError {
public:
    using UserError::UserError;
};

} // namespace db
