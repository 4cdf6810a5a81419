#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace testing {

// Names of an Access fixture renamed in place, same length for same length, so the file's layout
// stays: the fixtures hold no contract tables, and renamed ones go through the import whole.
// Jet 4 keeps names as UTF-16, Jet 3 as bytes.
using Renames = QList<QPair<QByteArray, QByteArray>>;

// The fixture (a file of ../shared/fixtures/access) with every rename done; empty when the shared
// fixtures are not here or a name to rename is not in the file.
inline QByteArray renamedAccessFixture(const QString& fixture, const Renames& renames)
{
    const QString dir = fixturesDir();
    if (dir.isEmpty())
        return {};
    QFile f(QDir(dir).filePath(QStringLiteral("access/") + fixture));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    for (const auto& r : renames) {
        if (!bytes.contains(r.first))
            return {};
        bytes.replace(r.first, r.second);
    }
    return bytes;
}

} // namespace testing
