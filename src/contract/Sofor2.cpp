/*
 * Builds the second driver's side window: eight controls bound to the Sofor2_ columns of the
 * contract window's data source, laid out in six labelled rows and handed to finish with their Tab
 * order and a width of 440.
 */
#include "Sofor2.h"

#include "Sozlesme_Giris.h"
#include "controls/Bound.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/KeyNavigator.h"

TFormSofor2::TFormSofor2(TFormSozlesme& contractWindow) : SideForm(contractWindow, "FormSofor2", "2_Sofor", "2_Sofor")
{
    db::DataSource* ds = &contractWindow.DSSozlesme;
    // Both helpers make the control a child of this window, bound to the contract window's own
    // data source under the given field.
    auto edit = [&](const char* name, const char* field) { return ui::bound<ui::DbEdit>(this, name, ds, field); };
    auto date = [&](const char* name, const char* field) { return ui::bound<ui::DbDateEdit>(this, name, ds, field); };
    DBEdit6 = edit("DBEdit6", "Sofor2_TC_Kimlik");
    DBEdit6->setTrimmed(true);
    DBEdit4 = edit("DBEdit4", "Sofor2_Ad_Soyad");
    DBEdit5 = edit("DBEdit5", "Sofor2_Dog_Yer");
    dxDBDateEdit1 = date("dxDBDateEdit1", "Sofor2_Dog_Tar");
    DBEdit8 = edit("DBEdit8", "Sofor2_Ehliyet_No");
    DBEdit9 = edit("DBEdit9", "Sofor2_Ehliyet_Ver_Yer");
    dxDBDateEdit2 = date("dxDBDateEdit2", "Sofor2_Ehliyet_Tar");
    dxDBDateEdit5 = date("dxDBDateEdit5", "Sofor2_Exp_Date");
    addRow("TC_Kimlik_No", {DBEdit6});
    addRow("Ad_Soyad", {DBEdit4});
    // Birth place and date share one row, as licence date and expiry share the last; the Tab chain
    // passed to finish keeps that left-to-right order.
    addRow("D_Y_T", {DBEdit5, dxDBDateEdit1});
    addRow("Ehliyet_No", {DBEdit8});
    addRow("Ehl_Ver_Yer", {DBEdit9});
    addRow("E_V_T_E", {dxDBDateEdit2, dxDBDateEdit5});
    ui::KeyNavigator::install(this);
    finish({DBEdit6, DBEdit4, DBEdit5, dxDBDateEdit1, DBEdit8, DBEdit9, dxDBDateEdit2, dxDBDateEdit5}, 440);
}
