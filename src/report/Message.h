#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace report {

// Looks a language key up: the office's text for it. The program hands the report windows one;
// without it they speak the keys themselves, which are English.
using Lookup = std::function<QString(const QString&)>;

// A message of the report engine, kept apart from the words it is filled in with, so a window
// can show it in the office's language: its English text, which is also its language key, with
// %1, %2 ... for the file names and numbers that fill it in.
struct Message {
    QString key;
    QStringList args;

    bool isEmpty() const { return key.isEmpty(); }
    // The text through `lookup`, English without one.
    QString text(const Lookup& lookup = {}) const;
};

// `text` with %1 ... %9 replaced by `args` in one pass: an argument that itself holds "%2" (a
// folder name can) stays as it is.
QString fillIn(const QString& text, const QStringList& args);

} // namespace report
