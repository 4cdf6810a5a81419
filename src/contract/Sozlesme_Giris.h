#pragma once

#include "contract/FillIn.h"
#include "contract/Pricing.h"
#include "contract/RecordRules.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "i18n/Translator.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class TDataModule1;

namespace ctx {
class AppContext;
}

namespace print {
class ContractReport;
}

namespace ui {
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbMemo;
class DbTimeEdit;
} // namespace ui

// The contract window: the program's main window, one contract at a time, with its commands.
// The record rules of a contract and its accessories are contract::RecordRules; the window's
// data-set handlers hand their events to it.
class TFormSozlesme : public QWidget {
    Q_OBJECT
public:
    explicit TFormSozlesme(ctx::AppContext& context, QWidget* parent = nullptr);
    ~TFormSozlesme() override;

    // The services the program's windows share; the windows this one opens are given it.
    ctx::AppContext& context() { return m_context; }

    // Language lookups for this window and its side windows.
    QString Ceviri_Bul(const QString& key);
    void Form_Cevir(QWidget* window);
    const i18n::MessageTexts& texts() const { return m_translator.texts(); }

    // Leaves ADOQueryGecmis on the latest stored contract whose `column` equals `value`, or on
    // the latest of all for "SON". The value is bound, never written into the statement.
    void Gecmis_Ac(const QString& column, const QString& value);
    // Loads contract number `kimlik` (0: none) into the window.
    void loadContract(qint64 kimlik);
    // Stores a pending edit; false when the store was refused or failed (already shown).
    bool postPending();

    // The report components: the template loaded last and the data sets templates read.
    print::ContractReport& printing() { return *m_printing; }

    // Pricing steps of the current contract.
    void Ek_Tutar_Hesapla() { m_pricing.Ek_Tutar_Hesapla(); }
    void Toplam_Hesapla() { m_pricing.Toplam_Hesapla(); }
    double extraCharge(int index) const { return m_pricing.extraCharge(index); }

    // Now, for new contracts' dates and times: the context's clock (tests set a fixed moment).
    std::function<QDateTime()>& clock;

    TDataModule1& DataModule1;
    db::Query ADOQuerySozlesme;
    db::DataSource DSSozlesme;
    db::Query ADOQueryGecmis;
    db::Query ADOQueryAksesuarlar;
    db::DataSource DSAksesuarlar;
    db::Query ADOQuerySon_Aksesuar;

    // Renter
    ui::DbEdit* DBEdit1 = nullptr;
    ui::DbEdit* DBEdit2 = nullptr;
    ui::DbEdit* DBEdit3 = nullptr;
    ui::DbEdit* DBEdit7 = nullptr;
    ui::DbMemo* DBMemo1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* BitBtn16 = nullptr;
    // First driver
    ui::DbEdit* DBEdit6 = nullptr;
    ui::DbEdit* DBEdit4 = nullptr;
    ui::DbEdit* DBEdit5 = nullptr;
    ui::DbDateEdit* dxDBDateEdit1 = nullptr;
    ui::DbEdit* DBEdit8 = nullptr;
    ui::DbEdit* DBEdit9 = nullptr;
    ui::DbDateEdit* dxDBDateEdit2 = nullptr;
    ui::DbDateEdit* dxDBDateEdit5 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr; // the renter drives (Ctrl+K)
    QPushButton* BitBtn15 = nullptr;
    // Guarantor
    ui::DbEdit* DBEdit11 = nullptr;
    ui::DbEdit* DBEdit14 = nullptr;
    ui::DbMemo* DBMemo2 = nullptr;
    // Rental
    ui::DbDateEdit* dxDBDateEdit3 = nullptr;
    ui::DbTimeEdit* dxDBTimeEdit1 = nullptr;
    ui::DbEdit* DBEdit10 = nullptr;
    ui::DbEdit* DBEdit18 = nullptr;
    ui::DbEdit* DBEdit21 = nullptr;
    ui::DbEdit* DBEdit23 = nullptr;
    ui::DbDateEdit* dxDBDateEdit4 = nullptr;
    ui::DbTimeEdit* dxDBTimeEdit2 = nullptr;
    ui::DbEdit* DBEdit20 = nullptr;
    ui::DbEdit* DBEdit19 = nullptr;
    ui::DbEdit* DBEdit22 = nullptr;
    ui::DbComboBox* DBComboBox1 = nullptr;
    // Vehicle
    ui::DbEdit* DBEdit12 = nullptr;
    ui::DbEdit* DBEdit13 = nullptr;
    ui::DbEdit* DBEdit15 = nullptr;
    ui::DbEdit* DBEdit16 = nullptr;
    ui::DbEdit* DBEdit17 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    // Money
    ui::DbEdit* DBEdit29 = nullptr;
    ui::DbEdit* DBEdit24 = nullptr;
    QPushButton* BitBtn13 = nullptr;
    ui::DbEdit* DBEdit25 = nullptr;
    ui::DbEdit* DBEdit26 = nullptr;
    ui::DbEdit* DBEdit30 = nullptr; // the contract's own tax rate, inside the tax caption
    ui::DbEdit* DBEdit27 = nullptr;
    ui::DbEdit* DBEdit28 = nullptr;
    // Commands
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn18 = nullptr; // extend the rental
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn14 = nullptr;
    QPushButton* BitBtn12 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn17 = nullptr; // the fleet board
    QPushButton* BitBtn10 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QPushButton* BitBtn9 = nullptr;

signals:
    // The checks after start-up (the file's integrity, the day's backup) are done.
    void startChecksDone();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    void DSSozlesmeStateChange();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    // Extend: a new return asked for; the daily rate stays, days, rent and totals follow, and
    // the notes say so. Starts an edit of a shown contract; the clerk stores as usual.
    void BitBtn18Click();
    // Something was typed into the pending edit (written, or still in the box being typed in).
    bool hasTyping() const;
    // Closing with typing asks whether to store it: Yes stores (a refused store stays), No drops
    // it, Cancel stays.
    bool mayClose();
    void BitBtn11Click();
    void BitBtn6Click();
    // Shift+F3: who had a car at a given minute; the contract chosen there is opened.
    void whoHadItKey();
    void BitBtn17Click();
    // Shows a contract chosen in another window (the contract search, the board).
    void openChosen(qint64 kimlik);
    // A new contract for `plate` going out on `day` (chosen on the board).
    void newContractFor(const QString& plate, const QDate& day);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    // The renter drives: their name and identity number go to the first driver's boxes.
    void renterDrives();
    // Puts a chosen key on the contract (starting one when none is shown); its fill-in follows.
    void putKey(const QString& column, const QString& value);
    // True when the vehicle may be chosen: no other stored contract has it on rent or reserved
    // in days that overlap this contract's, or the clerk said to take it anyway (asked once for
    // one plate and one span of this contract).
    bool vehicleFree(const QString& plate);
    // vehicleFree() for the plate the contract being typed has, after `box` was left (the plate,
    // a date, a time, the day count); a No puts the focus back into the box.
    void checkVehicleLeft(QWidget* box);
    // The plate and span of this contract as one text: what a clash answer is remembered for.
    QString clashAnswerKey(const QString& plate) const;
    qint64 shownNumber() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tints the boxes a soft warning is about, with the explanation as their tooltip.
    void showSoftWarnings();
    void BitBtn12Click();
    void BitBtn13Click();
    void BitBtn15Click();
    void BitBtn16Click();
    void BitBtn14Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();

    // Events of the contract's data sets, handed to m_rules.
    void ADOQuerySozlesmeNewRecord(db::Query& q);
    void ADOQuerySozlesmeBeforePost(db::Query& q);
    void ADOQuerySozlesmeAfterPost(db::Query& q);
    void ADOQuerySozlesmeAfterScroll(db::Query& q);
    void ADOQuerySozlesmeBeforeDelete(db::Query& q);
    void ADOQueryAksesuarlarNewRecord(db::Query& q);
    // Shows a refused store's message, puts the focus on the box of its column and aborts.
    void refuse(const contract::Refusal& refusal);

    ctx::AppContext& m_context;
    i18n::Translator& m_translator;
    contract::Pricing m_pricing;
    contract::RecordRules m_rules;
public:
    // Person and vehicle fill-in from history, with its mode Doldurma_Modu.
    contract::FillIn fillIn;

private:
    // Keyboard shortcuts of the commands; a command run by its key leaves the box first.
    void installShortcuts();
    void runByKey(QAbstractButton* button);
    // The mode strip, the title and the state list's colour follow the contract shown.
    void showWhereWeAre();
    // The translated text of a key for the state and warning labels.
    QString labelText(const QString& key);

public:
    // What happened last, in the status line.
    void setStatus(const QString& text);
    QString status() const;

private:
    QLabel* m_modeLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_warningLabel = nullptr;
    QString m_title;
    QHash<QString, QString> m_labelTexts; // labelText's, by key
    bool m_readOnly = false; // the file may only be read
    QList<QPair<QPushButton*, QString>> m_shortcutTips;
    bool m_startFocusDone = false;
    QList<QWidget*> m_warned;
    // Clashes the clerk took anyway, by contract number (0: the new one), as clashAnswerKey().
    QHash<qint64, QSet<QString>> m_clashTaken;
    // A clash was just refused on leaving a box: the store the same key asked for asks no more.
    bool m_clashJustRefused = false;
    std::unique_ptr<print::ContractReport> m_printing;
};
