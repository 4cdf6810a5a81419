#pragma once

#include <QFile>
#include <QString>

namespace data {

// A file of personal data (a list, a printed contract, a database): created readable and
// writable by its owner alone (0600), whatever the umask, and written whole or not at all.
// The data go to a temporary file made with that mode beside the target, which replaces the
// target on commit(); an earlier file of that name, whatever its mode, is replaced, not reused.
class PrivateFile {
public:
    explicit PrivateFile(QString path);
    ~PrivateFile(); // without a commit the temporary file goes and an earlier file stays as it was
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    bool open();
    // Where the data go, once open() succeeded.
    QIODevice* device() { return &m_file; }
    bool commit();
    // Why open() or commit() failed, in the system's words.
    QString errorString() const { return m_error; }

private:
    void discard();

    QString m_path;
    QString m_temp;
    QFile m_file;
    QString m_error;
};

// Creates an empty file with mode 0600 for a library that fills it itself (SQLite gives its
// journal the mode of the database file). Refuses an existing file.
bool createPrivateFile(const QString& path, QString* error);

} // namespace data
