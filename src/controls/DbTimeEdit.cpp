/*
 * A masked hours:minutes box built on DbEdit. textOf fills it from the stored time, or leaves it
 * blank for null. pendingText turns it back into text for the field.
 */
#include "DbTimeEdit.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Format.h"

#include <QRegularExpression>

namespace ui {

DbTimeEdit::DbTimeEdit(QWidget* parent) : DbEdit(parent)
{
    setInputMask(QStringLiteral("99:99;_"));
    startEmptyMaskAtFront(this);
}

QString DbTimeEdit::textOf(const db::Field& field, bool) const
{
    return field.isNull() ? QString() : fmt::time(field.asTime());
}

QString DbTimeEdit::pendingText() const
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString shown = displayText();
    // A box without a digit empties the field.
    if (!shown.contains(digit))
        return QString();
    // A box with some digits but blanks left is half-typed and refused.
    if (shown.contains(QLatin1Char('_')))
        throw db::DbError(db::DbError::Reason::NotATime, QStringLiteral("'%1' is not a valid time").arg(shown), shown);
    return text(); // "hh:mm"; the field refuses hours and minutes out of range
}

} // namespace ui
