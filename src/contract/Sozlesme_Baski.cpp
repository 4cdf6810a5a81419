// Printing commands of the contract window: the print window and the blank contract.
#include "Sozlesme_Giris.h"

#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "print/ContractReport.h"
#include "print/Sozlesme_Yazdir.h"

#include <QFileInfo>
#include <QScopeGuard>

void TFormSozlesme::BitBtn10Click()
{
    // The preview shows the contract as stored; a refused store opens nothing.
    if (!postPending())
        return;
    TFormSoz_Yazdir form(m_context, printing(), this);
    form.exec();
}

void TFormSozlesme::BitBtn9Click()
{
    if (!postPending())
        return;
    const qint64 former = ADOQuerySozlesme.isActive() && !ADOQuerySozlesme.isEmpty()
                              ? ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger()
                              : 0;
    // Whatever fails below, the window shows the former contract again afterwards.
    const auto restore = qScopeGuard([this, former] { ui::guarded(this, [&] { loadContract(former); }); });
    loadContract(0);
    // Looked up by its bare name: the folder the program was started in.
    const QString blank = QStringLiteral("Sozlesme.frf");
    if (QFileInfo(blank).isFile()) {
        if (!printing().load(blank, this))
            return;
    } else {
        ui::prompts().message(this, QStringLiteral("MOTAVEK"), blank, ui::Icon::Information);
    }
    printing().preview(this);
}
