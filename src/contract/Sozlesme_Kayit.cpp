// The contract's data-set events, handed to its record rules (RecordRules); what the clerk
// sees of them (a refused store's message and focus, the status line) stays here.
#include "Sozlesme_Giris.h"

#include "controls/DbEdit.h"
#include "controls/Prompt.h"
#include "db/DbError.h"

#include <QHash>

void TFormSozlesme::Gecmis_Ac(const QString& column, const QString& value) { m_rules.openHistory(column, value); }

void TFormSozlesme::ADOQuerySozlesmeNewRecord(db::Query&)
{
    m_clashTaken.remove(0);
    m_rules.newRecord();
}

void TFormSozlesme::refuse(const contract::Refusal& refusal)
{
    const QHash<QString, QWidget*> boxes {{QStringLiteral("Ad"), DBEdit1},
                                          {QStringLiteral("Surucu_Ad_Soyad"), DBEdit4},
                                          {QStringLiteral("Arac_Plaka"), DBEdit12}};
    const auto& t = texts();
    ui::prompts().message(this, t.byKey(refusal.titleKey), t.byKey(refusal.textKey), ui::Icon::Warning);
    if (QWidget* focus = boxes.value(refusal.column))
        focus->setFocus(Qt::OtherFocusReason);
    throw db::Abort();
}

void TFormSozlesme::ADOQuerySozlesmeBeforePost(db::Query&)
{
    if (const auto r = m_rules.refusal())
        refuse(*r);
    m_rules.correctDayCount();
    // Once more before the store, whichever way plate and dates came (remembered answers stand).
    if (m_clashJustRefused || !vehicleFree(ADOQuerySozlesme.fieldByName(QStringLiteral("Arac_Plaka")).asString())) {
        DBEdit12->setFocus(Qt::OtherFocusReason);
        throw db::Abort();
    }
}

void TFormSozlesme::ADOQuerySozlesmeAfterPost(db::Query&)
{
    m_rules.giveAccessoriesIfNone();
    const QSet<QString> taken = m_clashTaken.take(0);
    const qint64 kimlik = m_rules.reloadStored();
    m_clashTaken[kimlik] += taken; // a new contract's answers stay with its number
    setStatus(labelText(QStringLiteral("Sozlesme_Kaydedildi")).arg(kimlik));
}

void TFormSozlesme::ADOQuerySozlesmeAfterScroll(db::Query&) { m_rules.reloadAccessories(); }

void TFormSozlesme::ADOQuerySozlesmeBeforeDelete(db::Query&) { m_rules.removeAccessories(); }

void TFormSozlesme::ADOQueryAksesuarlarNewRecord(db::Query&) { m_rules.accessoryNewRecord(); }
