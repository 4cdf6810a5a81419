/*
 * Fills a QTextDocument from a rich-text object's bytes. When the RTF reader header is present,
 * the work is passed to it. Otherwise a fallback runs. Content starting with "{\rtf" is reduced to
 * its plain words by a small scanner, and any other content is read as UTF-8 and set as HTML when
 * Qt guesses it is rich text, or as plain text otherwise. The fallback clears `warning` and always
 * reports success.
 */
#include "RichText.h"

#include <QTextDocument>
#include <cctype>

#if __has_include("text/RtfReader.h")
#include "text/RtfReader.h"
#define MOTAVEK_HAVE_RTF_READER 1
#endif

namespace report {

#ifndef MOTAVEK_HAVE_RTF_READER
namespace {

// Without the RTF reader: the words of the RTF without its control words and groups.
QString rtfWords(const QByteArray& rtf)
{
    QString out;
    // skipDepth is the brace depth of the group being dropped, with -1 for none. For example, in
    // "{\fonttbl{\f0 Arial;}}" the table word sets it to 1, the inner group passes, and the final
    // brace back at depth 1 resets it.
    int skipDepth = -1;
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
        } else if (c == '\\') {
            qsizetype j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                word += rtf[j++];
            // A backslash followed by a non-letter is a control symbol. "\*" drops the rest of its
            // group, an escaped backslash or brace becomes that literal character, and any other
            // symbol is dropped; setting i to j makes the loop step past the symbol.
            if (word.isEmpty() && j < rtf.size()) {
                if (rtf[j] == '*' && skipDepth < 0)
                    skipDepth = depth;
                else if (skipDepth < 0 && (rtf[j] == '\\' || rtf[j] == '{' || rtf[j] == '}'))
                    out += QLatin1Char(rtf[j]);
                i = j;
                continue;
            }
            // Skips the control word's numeric parameter, which may be negative, and then the one
            // space that ends it, so that space never reaches the text.
            while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j]))))
                ++j;
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            // Only \par and \line become line breaks; raw CR and LF in the RTF source are dropped
            // below, because they are not part of the text.
            if (skipDepth < 0 && (word == "par" || word == "line"))
                out += QLatin1Char('\n');
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict")
                if (skipDepth < 0)
                    skipDepth = depth;
            // Set to j - 1 because the loop's ++i then lands on the first byte after the control
            // word.
            i = j - 1;
        } else if (skipDepth < 0 && c != '\r' && c != '\n') {
            out += QLatin1Char(c);
        }
    }
    return out;
}

} // namespace
#endif

bool loadRichText(const QByteArray& data, QTextDocument* doc, QString* warning)
{
#ifdef MOTAVEK_HAVE_RTF_READER
    return text::RtfReader::toDocument(data, doc, warning);
#else
    if (warning)
        warning->clear();
    // trimmed() lets RTF that begins with white space or a newline still be recognised.
    if (data.trimmed().startsWith("{\\rtf")) {
        doc->setPlainText(rtfWords(data));
        return true;
    }
    const QString s = QString::fromUtf8(data);
    if (Qt::mightBeRichText(s))
        doc->setHtml(s);
    else
        doc->setPlainText(s);
    return true;
#endif
}

} // namespace report
