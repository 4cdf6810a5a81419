/*
 * Drives LibreOffice from tests. libreOffice finds soffice only when unzip is also present.
 * convertWithLibreOffice runs a headless conversion with the profile and HOME kept in a scratch
 * folder. readOdt extracts content.xml from an .odt with unzip and walks it with QXmlStreamReader
 * into paragraphs of text runs, each carrying merged style properties. textOf, propsOf and fontOf
 * then answer questions about that result.
 */
#include "LibreOffice.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

namespace testing {

QString libreOffice()
{
    // readOdt needs unzip, so without it the tests skip just as they do when LibreOffice is
    // absent.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        return QString();
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString convertWithLibreOffice(const QString& file, const QString& to, const QString& outDir, const QString& scratch)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), scratch); // nothing of it lands in the real home folder
    p.setProcessEnvironment(env);
    // UserInstallation takes a file URL, hence fromLocalFile; a profile under the scratch folder
    // keeps each run apart from the user's.
    p.start(libreOffice(), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(scratch + QStringLiteral("/lo")).toString(),
                            QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"), outDir, file});
    // On the 240 second timeout, the process is killed and waited for so it is no longer running
    // when the QProcess is destroyed.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("soffice did not finish");
    }
    // The channels are merged, so on a nonzero exit readAll returns both output and error text as
    // the message.
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAll());
}

OdtText readOdt(const QString& odtFile)
{
    OdtText out;
    QProcess unzip;
    // With -p, unzip writes the member to standard output instead of to disk.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), odtFile, QStringLiteral("content.xml")});
    if (!unzip.waitForFinished(60000)) {
        out.error = QStringLiteral("unzip did not finish");
        return out;
    }
    const QByteArray xml = unzip.readAllStandardOutput();
    // Standard error is not read, so empty output covers both a missing member and a failed unzip.
    if (xml.isEmpty()) {
        out.error = QStringLiteral("no content.xml in ") + odtFile;
        return out;
    }
    // Automatic styles: name -> properties; then the paragraphs as runs of text.
    QHash<QString, QHash<QString, QString>> styles;
    QXmlStreamReader r(xml);
    // Holds the most recent style:style name; property elements that follow attach to that style.
    QString styleName;
    // Holds one property set per open text:p, text:h or text:span; each starts from its parent's
    // set and adds its own style's, so a span's bold overrides its paragraph's.
    QList<QHash<QString, QString>> stack;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            const auto name = r.qualifiedName();
            if (name == u"style:font-face") {
                // Quotes are stripped because families may be written quoted, like 'DejaVu Sans'.
                out.fontFaces[a.value("style:name").toString()] = a.value("svg:font-family").toString().remove(QLatin1Char('\''));
            } else if (name == u"style:style") {
                styleName = a.value("style:name").toString();
            } else if (name == u"style:text-properties" || name == u"style:paragraph-properties") {
                for (const auto& attr : a)
                    styles[styleName][attr.qualifiedName().toString()] = attr.value().toString();
            } else if (name == u"text:p" || name == u"text:h" || name == u"text:span") {
                QHash<QString, QString> props = stack.isEmpty() ? QHash<QString, QString>() : stack.last();
                const QString s = a.value("text:style-name").toString();
                // An unknown or empty style name inserts an empty entry and adds nothing.
                for (auto it = styles[s].cbegin(); it != styles[s].cend(); ++it)
                    props[it.key()] = it.value();
                // Only text:p and text:h start a new paragraph; a span adds runs to the current
                // one.
                if (name != u"text:span")
                    out.paragraphs.append(QList<OdtText::Run>());
                stack.append(props);
            } else if (name == u"text:s" && !out.paragraphs.isEmpty() && !stack.isEmpty()) {
                const int n = a.value("text:c").toInt();
                // text:c counts the spaces, and a missing or zero count means one, so c="3" gives
                // three spaces.
                out.paragraphs.last().append({QString(n > 0 ? n : 1, QLatin1Char(' ')), stack.last()});
            } else if (name == u"text:tab" && !out.paragraphs.isEmpty() && !stack.isEmpty()) {
                out.paragraphs.last().append({QStringLiteral("\t"), stack.last()});
            }
        } else if (r.isEndElement()) {
            const auto name = r.qualifiedName();
            if ((name == u"text:p" || name == u"text:h" || name == u"text:span") && !stack.isEmpty())
                stack.removeLast();
        } else if (r.isCharacters() && !stack.isEmpty() && !out.paragraphs.isEmpty()) {
            // Character data outside any open text element is dropped; inside one, it takes the
            // innermost element's properties.
            out.paragraphs.last().append({r.text().toString(), stack.last()});
        }
    }
    if (r.hasError())
        out.error = r.errorString();
    return out;
}

QString OdtText::textOf(int paragraph) const
{
    QString t;
    // An out-of-range index gives an empty list, so the result is empty.
    for (const Run& run : paragraphs.value(paragraph))
        t += run.text;
    return t;
}

QHash<QString, QString> OdtText::propsOf(int paragraph, const QString& word) const
{
    for (const Run& run : paragraphs.value(paragraph))
        if (run.text.contains(word))
            return run.props;
    return {};
}

QString OdtText::fontOf(const QHash<QString, QString>& props) const
{
    const QString name = props.value(QStringLiteral("style:font-name"));
    // Falls back to the style's own font name when no font-face maps it, and returns empty when
    // props names no font.
    return fontFaces.value(name, name);
}

} // namespace testing
