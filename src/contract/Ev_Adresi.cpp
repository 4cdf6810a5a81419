#include "Ev_Adresi.h"

#include "Sozlesme_Giris.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/KeyNavigator.h"

TFormEv_Adresi::TFormEv_Adresi(TFormSozlesme& contractWindow)
    : SideForm(contractWindow, "FormEv_Adresi", "Diger_Adresi_Pasaport_Bilgileri", "Diger_Adresi_Pasaport_Bilgileri")
{
    db::DataSource* ds = &contractWindow.DSSozlesme;
    DBEdit7 = new ui::DbEdit(this);
    DBEdit7->setObjectName(QStringLiteral("DBEdit7"));
    DBEdit7->bind(ds, QStringLiteral("Is_Tel"));
    DBMemo1 = new ui::DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->bind(ds, QStringLiteral("Is_Adres"));
    DBMemo1->setFixedHeight(64);
    DBEdit2 = new ui::DbEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->bind(ds, QStringLiteral("Pasaport_No"));
    DBEdit3 = new ui::DbEdit(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->bind(ds, QStringLiteral("Ulke"));
    addRow("Telefon", {DBEdit7});
    addRow("Adres", {DBMemo1});
    addRow("Pasaport_No", {DBEdit2});
    addRow("Pasaport_Ulkesi", {DBEdit3});
    ui::KeyNavigator::install(this);
    finish({DBEdit7, DBMemo1, DBEdit2, DBEdit3}, 420);
}
