#pragma once

#include "MessageTexts.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace db {
class Query;
}

namespace i18n {

// Looks language keys up in Language_Tbl (windows are translated with it by ui::Form_Cevir).
// Every lookup reads the table anew, so a change to the table shows in every window opened
// afterwards; within a Pass (one window's translation) the table is read once.
class Translator {
public:
    // While one lives, lookups are served from one reading of the whole table, made at the
    // first lookup. Passes nest; the outermost one ends it.
    class Pass {
    public:
        explicit Pass(Translator& translator);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        Translator& m_translator;
        bool m_outer;
    };

    explicit Translator(db::Query& languageQuery) : m_query(languageQuery) {}

    // The table as read a moment ago elsewhere (the start-up reads it on the database's thread
    // while the upgrade looks for missing keys): its rows by key and the language it is written in.
    struct Reading {
        QHash<QString, QString> byKey;
        bool english = false;
    };
    // `rows` are (key, text) pairs in the table's order; rows without a key are left out, as a
    // lookup never finds them.
    static Reading readingOf(const QList<QPair<QString, QString>>& rows);
    // The next use of the office's language and the next outermost pass take `reading` instead
    // of reading the table again.
    void seed(Reading reading);

    // Puts the office's language in use (formats, Qt's own words), as i18n::useDatabaseLanguage
    // does. Returns true for English.
    bool useOfficeLanguage();

    // The text of `key`, or the key itself when the table has no row for it. Throws db::DbError.
    QString Ceviri_Bul(const QString& key);

    // The text of `key` for the program's own words: the table's row, else the shipped text in the
    // database's language (an older database may lack a key of a later version). Throws db::DbError.
    QString text(const QString& key);

    // Reads the message texts anew (a window's translation, ui::Form_Cevir, starts with it).
    // Throws db::DbError.
    void refreshTexts();

    const MessageTexts& texts() const { return m_texts; }

private:
    void readRows();

    db::Query& m_query;
    MessageTexts m_texts;
    bool m_inPass = false;
    std::optional<QHash<QString, QString>> m_rows; // by keyOf(key), within a pass
    std::optional<QHash<QString, QString>> m_seededRows;
    std::optional<bool> m_seededEnglish;

};

} // namespace i18n
