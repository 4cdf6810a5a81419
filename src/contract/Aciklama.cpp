/*
 * Builds the notes window as one memo bound to the contract source's Aciklama column, added across
 * the side form with a 220-pixel minimum height.
 */
#include "Aciklama.h"

#include "Sozlesme_Giris.h"
#include "controls/DbMemo.h"

TFormMemo::TFormMemo(TFormSozlesme& contractWindow) : SideForm(contractWindow, "FormMemo", "MEMO", "Memo")
{
    DBMemo1 = new ui::DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->bind(&contractWindow.DSSozlesme, QStringLiteral("Aciklama"));
    DBMemo1->setMinimumHeight(220);
    addWide(DBMemo1, 1);
    finish({DBMemo1}, 460);
}
