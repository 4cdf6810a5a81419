#pragma once

#include "ContractQuery.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace i18n {
struct MessageTexts;
}

namespace contract {

// A store refused because a column the contract needs is empty: the message by its language
// keys, and the column the clerk has to fill in. Thrown by RecordRules::beforePost.
struct Refusal : std::exception {
    Refusal(QString titleKey, QString textKey, QString column)
        : titleKey(std::move(titleKey)), textKey(std::move(textKey)), column(std::move(column))
    {
    }
    const char* what() const noexcept override { return "store refused"; }
    bool operator==(const Refusal& o) const
    {
        return titleKey == o.titleKey && textKey == o.textKey && column == o.column;
    }

    QString titleKey;
    QString textKey;
    QString column;
};

// A rental's time on the road, to the minute. A side without a time of day takes the whole day:
// out from its first moment, back at its last.
struct RentalSpan {
    QDateTime out;
    QDateTime back;
    bool outTimed = false;
    bool backTimed = false;
};

// Another contract that has the vehicle on rent or reserved while this one wants it.
struct Clash {
    qint64 number = 0;
    RentalSpan span;
    QString driver;
};

// The record rules of a contract and its accessories: the defaults of a new contract, the
// checks before a store, what follows a store, the accessory list following the contract
// shown, deletion with the accessories, and the vehicle clash. Works on the data sets only;
// what the clerk sees of a refusal or a clash is the window's affair.
class RecordRules {
public:
    // `company`: the company row (tax rate, currency); `texts`: the current translation, read
    // at each use; `clock`: now.
    RecordRules(const ContractQueries& queries, db::Query& company, const i18n::MessageTexts& texts,
                std::function<QDateTime()> clock);

    // The rules as the data sets' events, for setUpContractQuery; before-post throws Refusal.
    ContractEvents events();

    // Leaves the history query on the latest stored contract whose `column` equals `value`, or
    // on the latest of all for "SON". The value is bound, never written into the statement.
    void openHistory(const QString& column, const QString& value);
    // Loads contract number `kimlik` (0: none).
    void loadContract(qint64 kimlik);

    // New contract: on rent from now until the same time tomorrow, one day, the company's tax
    // rate and currency, the extra charges' modes and descriptions of the last contract (or the
    // translation's defaults).
    void newRecord();
    // The first required column that is empty (renter, driver, plate), or none.
    std::optional<Refusal> refusal() const;
    // The day count follows the dates, unless a date is empty.
    void correctDayCount();
    // refusal() thrown, then correctDayCount().
    void beforePost();
    // After a store: the stored row is loaded anew; its number.
    qint64 reloadStored();
    // A contract stored without accessories gets the last contract's, or the six standard ones
    // (before reloadStored, which shows them).
    void giveAccessoriesIfNone();
    // All of the accessory rows or none, in one transaction; the list shows them.
    void giveAccessories();
    // The accessory list follows the contract shown (none for a new one).
    void reloadAccessories();
    // Before a contract is deleted: its accessories go first.
    void removeAccessories();
    // A new accessory row belongs to the contract shown and is ticked out and back.
    void accessoryNewRecord();

    // The stored contracts that have `plate` on rent or reserved in the span this contract
    // wants (the contract's own dates and times; for none shown, today and tomorrow), in out
    // order; none when the contract shown lacks a date. The contract itself never clashes.
    QList<Clash> clashes(const QString& plate) const;
    // The span clashes() compares, or none when the contract shown lacks a date.
    std::optional<RentalSpan> wantedSpan() const;

private:
    void handOut(bool onlyIfNone);
    ContractQueries m_q;
    db::Query& m_company;
    const i18n::MessageTexts& m_texts;
    std::function<QDateTime()> m_clock;
};

} // namespace contract
