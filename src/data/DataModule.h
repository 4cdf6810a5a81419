#pragma once

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "i18n/Translator.h"

#include <QObject>
#include <QString>
#include <optional>
#include <utility>

// The data module: the program's folder, the one connection to the database file beside the
// program, the layout upgrade, and the queries shared by every window.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    static constexpr const char* DatabaseFileName = "OtoFilo_Sozlesme.mdb";
    // How long a statement waits for a file another program holds: briefly while starting,
    // a few seconds for a store.
    static constexpr int StartBusyTimeoutMs = 300;
    static constexpr int BusyTimeoutMs = 5000;

    // `programFile` is the running program's full file name (QCoreApplication::applicationFilePath()).
    explicit TDataModule1(const QString& programFile, QObject* parent = nullptr);

    // Creation steps: folder, connection, upgrade. Throws db::DbError at the first failure; the
    // caller shows it and start-up goes on.
    void DataModuleCreate();

    QString Program_Yolu;
    db::Connection ADOConnection1;
    db::Query ADOQueryIslem_;
    db::Query ADOQueryFirma_;
    db::DataSource DSFirma_;
    db::Query ADOQueryLanguage;

    bool Tablo_Eksik(const QString& table);
    bool Alan_Eksik(const QString& table, const QString& column);
    void Alan_Ekle(const QString& table, const QString& column, const QString& type);
    void Tablo_Olustur(const QString& table);
    // The layout's indexes a file made before them lacks, all in one step.
    void Indeks_Ekle();
    // Gives the translation table the language keys of later versions that it lacks.
    void Dil_Anahtarlari_Ekle();

    // The translation table as the creation steps left it, read on their thread: taken once by
    // the start-up for the first window (none when the steps did not read it whole).
    std::optional<i18n::Translator::Reading> takeLanguageReading()
    {
        return std::exchange(m_languageReading, std::nullopt);
    }

    // True when the file beside the program is not one of ours: nothing is written to it or made
    // of it (no upgrade, no backup).
    bool fileRefused() const { return m_refused; }
    // True when MOTAVEK.ini chose a database server instead of the file beside the program.
    bool onServer() const { return m_server; }
    // True when that server could not be reached at start: said once, not tried again by every
    // window that opens (each try could wait its connect timeout).
    bool serverUnreachable() const { return m_unreachable; }

private:
    bool m_refused = false;
    bool m_server = false;
    bool m_unreachable = false;
    void runSchemaStatement(const QString& sql);
    QString m_programFile;
    std::optional<i18n::Translator::Reading> m_languageReading;
};
