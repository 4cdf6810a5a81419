#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace testing {

// LibreOffice as a second program that reads what we write (rich text) and writes its own.

// The soffice program, or empty when LibreOffice (Debian package libreoffice-writer-nogui) or
// unzip is not installed; the test then skips.
QString libreOffice();

// Converts `file` into format `to` ("odt", "rtf") in `outDir`; `scratch` keeps LibreOffice's
// profile and home away from the real ones. An empty result, or what went wrong.
QString convertWithLibreOffice(const QString& file, const QString& to, const QString& outDir, const QString& scratch);

// The text of an OpenDocument file as paragraphs of runs, each with the properties of its
// paragraph and span together (fo:font-weight, fo:font-style, style:font-name, fo:text-align...).
struct OdtText {
    struct Run {
        QString text;
        QHash<QString, QString> props;
    };
    QList<QList<Run>> paragraphs;
    QHash<QString, QString> fontFaces; // font-face name -> family
    QString error;                     // empty when the file was read

    QString textOf(int paragraph) const;
    // The properties of the first run of `paragraph` holding `word` (empty when none).
    QHash<QString, QString> propsOf(int paragraph, const QString& word) const;
    // The font family that properties name.
    QString fontOf(const QHash<QString, QString>& props) const;
};
OdtText readOdt(const QString& odtFile);

} // namespace testing
