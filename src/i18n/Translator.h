#pragma once

#include "MessageTexts.h"

#include <QString>

class QWidget;
class QObject;

namespace db {
class Query;
}

namespace i18n {

// Looks language keys up in Language_Tbl and translates windows. Every lookup reads the table
// anew, so a change to the table shows in every window opened afterwards.
class Translator {
public:
    explicit Translator(db::Query& languageQuery) : m_query(languageQuery) {}

    // The text of `key`, or the key itself when the table has no row for it. Throws db::DbError.
    QString Ceviri_Bul(const QString& key);

    // The text of `key` for the program's own words: the table's row, else the shipped text in the
    // database's language (an older database may lack a key of a later version). Throws db::DbError.
    QString text(const QString& key);

    // Refreshes the message texts, then translates the window's caption and the captions of
    // its labels, buttons, check boxes, tab pages, actions and grids. Throws db::DbError at the
    // first failing lookup; what was translated before stays translated.
    void Form_Cevir(QWidget* window);

    const MessageTexts& texts() const { return m_texts; }

private:
    void translateChildren(QObject* parent);

    db::Query& m_query;
    MessageTexts m_texts;
};

} // namespace i18n
