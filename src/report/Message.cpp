/*
 * Turns messages into shown text. Message::text looks the key up, and uses the key itself when
 * there is no lookup or the lookup gives empty text. fillIn then puts the arguments in for %1 to
 * %9.
 */
#include "Message.h"

namespace report {

QString fillIn(const QString& text, const QStringList& args)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') && text[i + 1] <= QLatin1Char('9')) {
            const int n = text[i + 1].digitValue() - 1;
            // A number past the arguments, such as %3 with only two given, stays in the text as
            // written.
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString Message::text(const Lookup& lookup) const
{
    const QString translated = lookup ? lookup(key) : key;
    return fillIn(translated.isEmpty() ? key : translated, args);
}

} // namespace report
