#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// A text object's text cut into fixed pieces and placeholders.
struct TextPiece {
    enum Kind { Literal, Field, Page, Pages };
    Kind kind = Literal;
    QString text;    // Literal: the text itself
    QString dataSet; // Field
    QString field;   // Field
};

// Cuts "No: [Sozlesme.Kimlik], page [Page] of [Pages]" into pieces. Brackets that hold no
// placeholder stay text.
QList<TextPiece> parseText(const QString& text);

// A value as a template prints it: "#.0,0" money, "#.0,0##" a price per unit (two to four
// decimals, as many as it needs), "date", "hh:mm", "days" a day count with its
// word ("1 day", "3 days"; "3 gün"), "percent" a rate ("20%"; "%20"); without a format dates
// print as dates, times as "hh:mm" and numbers plainly. Words and signs follow the locale's
// language: Turkish in Turkish, English otherwise.
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale);

// The formats above, for a template's "format" attribute; the empty one too.
const QStringList& valueFormats();

// A page number as the locale writes numbers, without grouping.
QString pageNumber(int number, const QLocale& locale);

// A field reference of a rich-text or picture object: "[Set.Field]" (brackets optional).
bool parseFieldRef(const QString& ref, QString* dataSet, QString* field);

} // namespace report
