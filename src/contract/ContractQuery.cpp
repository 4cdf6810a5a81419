/*
 * Configures the four contract data sets without opening them. The contract query updates Sozlesme
 * by Kimlik, declares its columns, starts on a statement for Kimlik 0 and takes its handlers from
 * events. The history query gets a plain top-one statement. The accessories query updates
 * Kira_Aksesuar by Kayit_no and takes its rows by the :Kayit_No parameter, while the
 * last-accessories query reads :Kimlik from the contract source.
 */
#include "ContractQuery.h"

#include "data/Schema.h"
#include "db/DataSource.h"

namespace contract {

void setUpContractQuery(const ContractQueries& queries, db::DataSource& contractSource, const ContractEvents& events)
{
    db::Query& contract = queries.contract;
    contract.setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
    contract.declareFields(data::sozlesmeColumns());
    contract.setSql(QStringLiteral("Select Top 1 * From Sozlesme Where Kimlik=0"));
    contract.setDisplayFormat(QStringLiteral("Cikis_Saati"), QStringLiteral("hh:mm"));
    contract.setDisplayFormat(QStringLiteral("Donus_Saati"), QStringLiteral("hh:mm"));
    // Every amount as money; the daily rate with the decimals it needs to give the rent (up to
    // four); the tax rate as the number it is ("20", "8,5").
    for (const char* money :
         {"Kira_Tutari", "Ek_Tutar", "Toplam", "Vergi", "Genel_Toplam", "Ek1", "Ek2", "Ek3", "Ek4", "Ek5"})
        contract.setDisplayFormat(QLatin1String(money), QStringLiteral("#.0,0"));
    contract.setDisplayFormat(QStringLiteral("Gunluk"), QStringLiteral("#.0,0##"));
    // Each handler is assigned as given, so an empty one in events leaves that event with no
    // handler.
    contract.onNewRecord = events.newRecord;
    contract.beforePost = events.beforePost;
    contract.afterPost = events.afterPost;
    contract.afterScroll = events.afterScroll;
    contract.beforeDelete = events.beforeDelete;

    queries.history.setSql(QStringLiteral("Select Top 1 * From Sozlesme"));

    db::Query& accessories = queries.accessories;
    accessories.setSql(QStringLiteral("Select * From Kira_Aksesuar Where Islem_No=:Kayit_No"));
    accessories.setUpdateTable(QStringLiteral("Kira_Aksesuar"), QStringLiteral("Kayit_no"));
    accessories.declareFields({QStringLiteral("Kayit_no"), QStringLiteral("Islem_no"), QStringLiteral("Aksesuar_Adi"),
                               QStringLiteral("Oncesi"), QStringLiteral("Sonrasi")});
    accessories.onNewRecord = events.accessoryNewRecord;

    db::Query& last = queries.lastAccessories;
    // The subquery picks the highest Islem_No below the current contract's Kimlik: for contract
    // 120, with rows stored under 117 and 119, it lists the names under 119.
    last.setMasterSource(&contractSource);
    last.clearSql();
    last.addLine(QStringLiteral("Select Aksesuar_Adi From Kira_Aksesuar"));
    last.addLine(QStringLiteral("Where Islem_No=(Select Max(Islem_No) From  Kira_Aksesuar "));
    last.addLine(QStringLiteral("Where Islem_No<:Kimlik)"));
}

} // namespace contract
