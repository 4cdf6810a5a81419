/*
 * Builds the side window for the Is_Tel, Is_Adres, Pasaport_No and Ulke columns, each control
 * bound to the contract source and placed in its own labelled row.
 */
#include "Ev_Adresi.h"

#include "Sozlesme_Giris.h"
#include "controls/Bound.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/KeyNavigator.h"

TFormEv_Adresi::TFormEv_Adresi(TFormSozlesme& contractWindow)
    : SideForm(contractWindow, "FormEv_Adresi", "Diger_Adresi_Pasaport_Bilgileri", "Diger_Adresi_Pasaport_Bilgileri")
{
    db::DataSource* ds = &contractWindow.DSSozlesme;
    DBEdit7 = ui::bound<ui::DbEdit>(this, "DBEdit7", ds, "Is_Tel");
    DBMemo1 = ui::bound<ui::DbMemo>(this, "DBMemo1", ds, "Is_Adres");
    DBMemo1->setFixedHeight(64);
    DBEdit2 = ui::bound<ui::DbEdit>(this, "DBEdit2", ds, "Pasaport_No");
    DBEdit3 = ui::bound<ui::DbEdit>(this, "DBEdit3", ds, "Ulke");
    addRow("Telefon", {DBEdit7});
    addRow("Adres", {DBMemo1});
    addRow("Pasaport_No", {DBEdit2});
    addRow("Pasaport_Ulkesi", {DBEdit3});
    // Key navigation is installed before finish, which gets the same four controls in the order of
    // their rows.
    ui::KeyNavigator::install(this);
    finish({DBEdit7, DBMemo1, DBEdit2, DBEdit3}, 420);
}
