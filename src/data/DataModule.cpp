#include "DataModule.h"

#include "DatabaseChoice.h"
#include "NewDatabase.h"
#include "db/DbError.h"
#include "db/Plate.h"
#include "db/SqlDialect.h"
#include "db/Transaction.h"
#include "i18n/Language.h"

#include <QRegularExpression>
#include <QSet>

#include <QDir>
#include <QFileInfo>

TDataModule1::TDataModule1(const QString& programFile, QObject* parent)
    : QObject(parent),
      ADOQueryIslem_(ADOConnection1, QStringLiteral("ADOQueryIslem_")),
      ADOQueryFirma_(ADOConnection1, QStringLiteral("ADOQueryFirma_")),
      DSFirma_(&ADOQueryFirma_, QStringLiteral("DSFirma_")),
      ADOQueryLanguage(ADOConnection1, QStringLiteral("ADOQueryLanguage")),
      m_programFile(programFile)
{
    ADOQueryFirma_.setSql(QStringLiteral("Select * From Firma_Bilgisi"));
    ADOQueryFirma_.setUpdateTable(QStringLiteral("Firma_Bilgisi"), QStringLiteral("Kimlik"));
    ADOQueryFirma_.declareFields(
        {QStringLiteral("Kimlik"), QStringLiteral("Firma_Adi"), QStringLiteral("Adres"), QStringLiteral("Telefon"),
         QStringLiteral("Web"), QStringLiteral("Mail"), QStringLiteral("Yetkili"), QStringLiteral("Logo"),
         QStringLiteral("Sozlesme_Maddeleri"), QStringLiteral("Vergi_Dairesi"), QStringLiteral("Vergi_Numarasi"),
         QStringLiteral("Para_Birimi"), QStringLiteral("Vergi_Orani")});
    ADOQueryLanguage.setSql(QStringLiteral("Select * From Language_Tbl"));
    ADOQueryLanguage.declareFields({QStringLiteral("Degisken"), QStringLiteral("English"), QStringLiteral("Language")});
}

void TDataModule1::DataModuleCreate()
{
    // The program's folder: its full file name up to, not including, the last separator.
    const QString file = QDir::fromNativeSeparators(m_programFile);
    const int cut = file.lastIndexOf(QLatin1Char('/'));
    Program_Yolu = cut < 0 ? QString() : QDir::toNativeSeparators(file.left(cut));

    ADOConnection1.close();
    m_unreachable = false;
    // While the program starts, a file another program holds is reported at once, not after a
    // wait per statement; the start-up gives stores their few seconds afterwards.
    ADOConnection1.setBusyTimeout(StartBusyTimeoutMs);
    const data::DatabaseChoice choice = data::chooseDatabase(Program_Yolu, QLatin1String(DatabaseFileName));
    m_server = choice.server;
    ADOConnection1.setDatabasePath(choice.location);
    const QString shownPath = data::shownLocation(choice.location);
    if (m_server) {
        try {
            ADOConnection1.open();
        } catch (const db::DbError& e) {
            // Said in the shipped words: nothing of the database could be read.
            db::DbError error(db::DbError::Reason::ServerUnreachable,
                              QStringLiteral("The database %1 cannot be reached: %2").arg(shownPath, e.engineMessage()),
                              shownPath);
            error.setEngineDetail(e.sql(), e.engineMessage(), e.engineCode());
            m_unreachable = true;
            throw error;
        }
    } else {
        ADOConnection1.open();
    }

    // An empty file, or another program's SQLite database, is left exactly as it is: no table is
    // added to it and no backup is made of it.
    if (Tablo_Eksik(QStringLiteral("Sozlesme"))) {
        ADOConnection1.close();
        m_refused = true;
        throw db::DbError(db::DbError::Reason::NotOurs,
                          QStringLiteral("\"%1\" is not a MOTAVEK database (it holds no contracts table). It was left "
                                         "as it is.")
                              .arg(shownPath),
                          shownPath);
    }

    // A folder where the journal cannot be made: every store would fail, so the file is used
    // for looking up only, as a read-only file is.
    const bool folderWritable =
        m_server || QFileInfo(QFileInfo(ADOConnection1.databasePath()).absolutePath()).isWritable();
    if (!folderWritable && !ADOConnection1.isReadOnly()) {
        ADOConnection1.close();
        ADOConnection1.setForceReadOnly(true);
        ADOConnection1.open();
    }

    Tablo_Olustur(QStringLiteral("Kira_Aksesuar"));
    Alan_Ekle(QStringLiteral("Sozlesme"), QStringLiteral("Cikis_Ist"), QStringLiteral("NvarChar(50)"));
    Alan_Ekle(QStringLiteral("Sozlesme"), QStringLiteral("Donus_Ist"), QStringLiteral("NvarChar(50)"));
    Alan_Ekle(QStringLiteral("Sozlesme"), QStringLiteral("Cikis_Ben"), QStringLiteral("NvarChar(15)"));
    Alan_Ekle(QStringLiteral("Sozlesme"), QStringLiteral("Donus_Ben"), QStringLiteral("NvarChar(15)"));
    if (!ADOConnection1.isReadOnly()) {
        Dil_Anahtarlari_Ekle();
        Indeks_Ekle();
    }

    // Contracts can still be looked up and printed, but none can be stored: say so at once.
    if (ADOConnection1.isReadOnly() && !folderWritable)
        throw db::DbError(db::DbError::Reason::ReadOnlyFolder,
                          QStringLiteral("The folder of the database \"%1\" cannot be written, so nothing can be "
                                         "stored. Contracts can be looked up.")
                              .arg(shownPath),
                          shownPath);
    if (ADOConnection1.isReadOnly())
        throw db::DbError(db::DbError::Reason::ReadOnly,
                          QStringLiteral("The database file \"%1\" cannot be written (read-only). Contracts can be "
                                         "looked up, but nothing can be stored until the file may be written.")
                              .arg(shownPath),
                          shownPath);
}

void TDataModule1::Dil_Anahtarlari_Ekle()
{
    if (Tablo_Eksik(QStringLiteral("Language_Tbl")))
        return;
    QList<QPair<QString, QString>> rows = i18n::readRows(ADOQueryLanguage);
    // The window's translation takes these rows instead of reading them again, when they are the
    // rows it reads (a table without those columns is left to fail there as it always has).
    const bool whole = !Alan_Eksik(QStringLiteral("Language_Tbl"), QStringLiteral("Degisken"))
                       && !Alan_Eksik(QStringLiteral("Language_Tbl"), QStringLiteral("Language"));
    QSet<QString> present;
    for (const auto& row : rows)
        present.insert(row.first.toLower());
    QList<const i18n::ShippedText*> missing;
    for (const QString& key : i18n::upgradeKeys()) {
        const i18n::ShippedText* s = i18n::shippedText(key);
        if (s && !present.contains(key.toLower()))
            missing << s;
    }
    if (missing.isEmpty()) {
        if (whole)
            m_languageReading = i18n::Translator::readingOf(rows);
        return;
    }
    // The office's own wording stays; only keys it never had come, in its language.
    const bool english = i18n::writtenInEnglish(rows);
    db::Transaction t(ADOConnection1);
    db::Query insert(ADOConnection1, QStringLiteral("ADOQueryDil"));
    const bool withEnglish = !Alan_Eksik(QStringLiteral("Language_Tbl"), QStringLiteral("English"));
    insert.setSql(withEnglish
                      ? QStringLiteral("Insert Into Language_Tbl (Degisken, English, Language) "
                                       "Values (:Degisken, :English, :Language)")
                      : QStringLiteral("Insert Into Language_Tbl (Degisken, Language) Values (:Degisken, :Language)"));
    for (const i18n::ShippedText* s : std::as_const(missing)) {
        insert.setParam(QStringLiteral("Degisken"), s->key);
        if (withEnglish)
            insert.setParam(QStringLiteral("English"), s->english);
        insert.setParam(QStringLiteral("Language"), english ? s->english : s->turkish);
        insert.execSql();
        rows.append({s->key, english ? s->english : s->turkish});
    }
    t.commit();
    if (whole)
        m_languageReading = i18n::Translator::readingOf(rows);
}

bool TDataModule1::Tablo_Eksik(const QString& table)
{
    return !ADOConnection1.tableNames().contains(table, Qt::CaseInsensitive);
}

bool TDataModule1::Alan_Eksik(const QString& table, const QString& column)
{
    return !ADOConnection1.columnNames(table).contains(column, Qt::CaseInsensitive);
}

void TDataModule1::runSchemaStatement(const QString& sql)
{
    ADOQueryIslem_.close();
    ADOQueryIslem_.clearSql();
    ADOQueryIslem_.setSql(sql);
    ADOQueryIslem_.execSql();
}

void TDataModule1::Alan_Ekle(const QString& table, const QString& column, const QString& type)
{
    if (!Alan_Eksik(table, column))
        return;
    const QString ddl = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD") + QLatin1Char(' ') + column
                        + QLatin1Char(' ') + type;
    for (const QString& statement : db::SqlDialect::upgradeStatements(ddl, ADOConnection1.engine()))
        runSchemaStatement(statement);
}

void TDataModule1::Tablo_Olustur(const QString& table)
{
    if (table != QLatin1String("Kira_Aksesuar") || !Tablo_Eksik(table))
        return;
    // The same table and index as a new database gets, in one step: both or neither.
    db::Transaction t(ADOConnection1);
    for (const QString& statement : db::SqlDialect::schemaFor(data::schemaStatementsFor(table), ADOConnection1.engine()))
        runSchemaStatement(statement);
    t.commit();
}

void TDataModule1::Indeks_Ekle()
{
    static const QRegularExpression index(QStringLiteral(R"(^CREATE\s+INDEX\s+(\w+)\s+ON\s+(\w+)\s*\(([^)]*)\)\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList present = ADOConnection1.indexNames();
    QStringList missing;
    for (const QString& statement : data::schemaStatements()) {
        const auto m = index.match(statement);
        if (!m.hasMatch() || present.contains(m.captured(1), Qt::CaseInsensitive))
            continue;
        // An index over a table or column this file does not have waits for them.
        const QString table = m.captured(2);
        if (Tablo_Eksik(table))
            continue;
        const QStringList columns = ADOConnection1.columnNames(table);
        bool complete = true;
        for (const QString& column : m.captured(3).split(QLatin1Char(',')))
            complete = complete && columns.contains(column.trimmed(), Qt::CaseInsensitive);
        if (complete)
            missing
                << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(m.captured(1), table, m.captured(3));
    }
    // Plates are looked up by their key, whatever spaces and case they were typed with.
    const QStringList plateIndexes = db::plate::keyIndexNames();
    const QStringList plateStatements = db::plate::keyIndexStatements(ADOConnection1.engine());
    for (int i = 0; i < plateIndexes.size(); ++i) {
        if (!present.contains(plateIndexes[i], Qt::CaseInsensitive) && !Tablo_Eksik(QStringLiteral("Sozlesme")))
            missing << plateStatements[i];
    }
    if (missing.isEmpty())
        return;
    db::Transaction t(ADOConnection1);
    for (const QString& statement : std::as_const(missing))
        runSchemaStatement(statement);
    t.commit();
}
