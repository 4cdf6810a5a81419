// The shipped layouts with the longest values a real office writes: every text printed whole,
// inside its box, and no two words on top of each other. Read back from the PDF itself.
#include "support/TestSupport.h"
#include "support/ContractWindow.h"

#include "print/ContractReport.h"
#include "report/PreviewWindow.h"
#include "text/RtfWriter.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

using testing::ContractWindow;

namespace {

QString layoutsDir() { return QStringLiteral(MOTAVEK_LAYOUTS_DIR); }

// Long but real: the longest names, places and texts an office meets, within each column's width.
const QList<QPair<const char*, const char*>> kLongest{
    {"TC_Kimlik_No", "12345678950"},
    {"Ad", "Muhammed Mustafa Abdülkadir"},
    {"Soyad", "Karaosmanoğlu Çelikkanatlı"},
    {"Kir_Tel", "+90 (532) 123 45 67 / +90 (212) 987 65 43"},
    {"Kir_Adres", "Cumhuriyet Mahallesi Şehit Piyade Er Mehmet Çakıroğlu Caddesi Gökkuşağı Sitesi B Blok "
                  "Kat 14 Daire 58, 34785 Çekmeköy / İstanbul"},
    {"Is_Adres", "Büyükdere Caddesi Maslak Plaza A Blok Kat 27 No: 255, 34398 Sarıyer / İstanbul"},
    {"Is_Tel", "+90 (212) 555 66 77 dahili 4815"},
    {"Pasaport_No", "U12345678"},
    {"Ulke", "Birleşik Arap Emirlikleri"},
    {"Surucu_TC_Kimlik", "12345678950"},
    {"Surucu_Ad_Soyad", "Muhammed Mustafa Abdülkadir Karaosmanoğlu"},
    {"Dogum_Yeri", "Kahramanmaraş"},
    {"Dogum_Tar", "15.07.1985"},
    {"Ehliyet_No", "B-55667788"},
    {"Ehliyet_Ver_Yer", "Kahramanmaraş Emniyet Müdürlüğü"},
    {"Ehliyet_Tar", "02.03.2005"},
    {"Ehliyet_Exp_Date", "02.03.2035"},
    {"Sofor2_TC_Kimlik", "98765432109"},
    {"Sofor2_Ad_Soyad", "Ayşegül Nurhayat Abdülhamitoğulları"},
    {"Sofor2_Dog_Yer", "Afyonkarahisar"},
    {"Sofor2_Dog_Tar", "01.12.1990"},
    {"Sofor2_Ehliyet_No", "B-99887766"},
    {"Sofor2_Ehliyet_Ver_Yer", "Afyonkarahisar Nüfus Müdürlüğü"},
    {"Sofor2_Ehliyet_Tar", "05.06.2010"},
    {"Sofor2_Exp_Date", "05.06.2030"},
    {"Kefil_Ad_Soyad", "Gülizar Nurcihan Büyükkaracaoğlu"},
    {"Kefil_Tel", "+90 (533) 999 88 77"},
    {"Kefil_Adres", "Bağdat Caddesi Suadiye Mahallesi Kazım Özalp Sokak Deniz Apartmanı No: 250/12, "
                    "34740 Kadıköy / İstanbul"},
    {"Arac_Plaka", "34 ABC 2026"},
    {"Marka", "Mercedes-Benz"},
    {"Tip", "Vito Tourer 119 CDI Select Uzun Şase"},
    {"Model", "2025"},
    {"Renk", "Obsidiyen Siyahı Metalik"},
    {"Cikis_Tarihi", "01.05.2026"},
    {"Cikis_Saati", "09:30"},
    {"Donus_Tarihi", "08.09.2026"},
    {"Donus_Saati", "18:00"},
    {"Cikis_Ist", "Sabiha Gökçen Havalimanı İç Hatlar Geliş Katı"},
    {"Donus_Ist", "İstanbul Havalimanı Dış Hatlar Otopark P2"},
    {"Cikis_Km", "145210"},
    {"Donus_Km", "158105"},
    {"Cikis_Ben", "4/4"},
    {"Donus_Ben", "3/4"},
    {"Gun", "130"},
    {"Gunluk", "12500,75"},
    {"Kira_Tutari", "1625097,50"},
    {"Aciklama", "Araç yıkanmış ve tam depo teslim edildi; sağ arka jantta eski çizik, ön camda taş izi var. "
                 "Kiracı yurt dışına çıkmayacağını, aracı yalnızca sözleşmede adı yazılı sürücülere "
                 "kullandıracağını beyan etti."},
    {"Ek1", "15000"},
    {"Ek1_Aciklama", "Ek Sürücü ve Genç Sürücü Hizmet Bedeli"},
    {"Ek2", "42000,5"},
    {"Ek2_Aciklama", "Tam Kasko ve Mini Hasar Güvencesi (günlük)"},
    {"Ek3", "7500"},
    {"Ek3_Aciklama", "Bebek Koltuğu ve Kış Lastiği Seti"},
    {"Ek5", "25000"},
    {"Ek5_Aciklama", "Tek Yön Bırakma Bedeli (İzmir Havalimanı)"},
};

// Builds a plain 360 × 180 bitmap of one colour and encodes it as BMP bytes in memory. companySql
// stores these bytes as the company logo, so each layout's logo picture has something real to
// draw.
QByteArray logoBitmap()
{
    QImage img(360, 180, QImage::Format_RGB32);
    img.fill(QColor(31, 58, 95));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    // The buffer writes into `bytes`, so the returned array holds the whole BMP file. The buffer
    // has to be opened for writing before the image is saved to it.
    img.save(&b, "BMP");
    return bytes;
}

// Forty heads, "Madde1Başlığı" through "Madde40Başlığı". They have no spaces, so pdftotext returns
// each as one word. The number is followed directly by letters, so no head occurs inside another:
// "Madde1Başlığı." cannot match within "Madde10Başlığı.".
QStringList articleHeads()
{
    QStringList heads;
    for (int i = 1; i <= 40; ++i)
        heads << QStringLiteral("Madde%1Başlığı").arg(i);
    return heads;
}

// Forty articles of several lines each, as long as an office's terms really are.
QByteArray articlesRtf()
{
    // One paragraph per head, each several lines long at 8 pt. The head is bold and ends with a
    // dot, and the order check in the layout test searches for it with that dot.
    QString html;
    for (const QString& head : articleHeads())
        html += QStringLiteral("<p style='font-size:8pt'><b>%1.</b> Kiracı aracı özenle kullanır, yalnızca "
                               "sözleşmede adı yazılı sürücülere kullandırır; araç şehir dışına ancak kiraya "
                               "verenin yazılı izniyle çıkarılır. Trafik cezaları, köprü ve otoyol geçiş "
                               "ücretleri kiracıya aittir.</p>")
                    .arg(head);
    // Qt parses the HTML into a document, and RtfWriter turns it into RTF. The company row stores
    // the terms in that form, and the full contract later draws them as a rich item.
    QTextDocument doc;
    doc.setHtml(html);
    return text::RtfWriter::fromDocument(doc);
}

// Makes an SQL string literal by doubling each single quote and wrapping the result in quotes:
// O'Neil becomes 'O''Neil'. The parameter is taken by value, so replace changes only the copy.
QString sqlText(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

// One UPDATE of Firma_Bilgisi with no WHERE clause, so it sets every row of that table. The
// address has a line break in it. The logo goes in as a hex blob literal. The RTF terms pass
// through sqlText, so any single quote inside them is doubled.
QString companySql()
{
    return QStringLiteral("UPDATE Firma_Bilgisi SET "
                          "Firma_Adi='Özgür Anadolu Oto Kiralama Turizm ve Ticaret Ltd. Şti.', "
                          "Adres=%1, Telefon='+90 (312) 444 58 58', Mail='rezervasyon@ozguranadolu-oto.com.tr', "
                          "Web='www.ozguranadolu-oto.com.tr', Yetkili='Gökhan Işıkoğlu', "
                          "Vergi_Dairesi='Büyük Mükellefler Vergi Dairesi', Vergi_Numarasi='6480012345', "
                          "Logo=X'%2', Sozlesme_Maddeleri=%3")
        .arg(sqlText(QStringLiteral("Cumhuriyet Mahallesi Atatürk Bulvarı No: 112/4 Kat 3\nÇankaya / Ankara 06420")),
             QString::fromLatin1(logoBitmap().toHex()), sqlText(QString::fromLatin1(articlesRtf())));
}

// Appends one contract and fills each kLongest field with a value of the kind its text reads as,
// then posts it. After that it adds two accessories with long names, each appended and posted on
// its own.
void storeLongestContract(ContractWindow& cw)
{
    db::Query& q = cw.q();
    q.append();
    // Dates, times and amounts as values, so the database's language does not matter.
    static const QRegularExpression number(QStringLiteral("^\\d+(,\\d+)?$"));
    // The order of the tries matters. "15.07.1985" is taken as a date before anything else.
    // "09:30" fails as a date and passes as a time. "1625097,50" becomes the number 1625097.5 only
    // when its column is numeric. Anything else, such as "12345678950" in a text column, is stored
    // as a string.
    for (const auto& [field, value] : kLongest) {
        db::Field& f = q.fieldByName(QLatin1String(field));
        const QString text = QString::fromUtf8(value);
        // The dd.MM.yyyy and hh:mm formats do not depend on the locale, so the same text parses
        // the same way in a Turkish or an English database.
        if (const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy")); d.isValid())
            f.setAsDate(d);
        else if (const QTime t = QTime::fromString(text, QStringLiteral("hh:mm")); t.isValid())
            f.setAsTime(t);
        else if (number.match(text).hasMatch() && f.isNumeric())
            f.setAsFloat(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        else
            f.setAsString(text);
    }
    // Posting stores the contract. Only then are the accessories added through the window's own
    // accessory query.
    q.post();
    db::Query& a = cw.w().ADOQueryAksesuarlar;
    for (const char* name : {"Navigasyon Cihazı ve Araç İçi Şarj Kablosu", "Çocuk Koltuğu (9-18 kg)"}) {
        a.append();
        a.fieldByName(QStringLiteral("Aksesuar_Adi")).setAsString(QString::fromUtf8(name));
        a.post();
    }
}

// Removes every whitespace character, so comparisons ignore line wrapping and how pdftotext splits
// words: "34 ABC 2026" becomes "34ABC2026".
QString squeezed(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// One word as pdftotext reads it, with its bounding box in PDF points. The test compares these
// boxes directly with layout boxes converted by mmToPt, so both must be measured from the same
// corner.
struct Word {
    QString text;
    QRectF rectPt;
};

// Runs pdftotext -bbox with its XHTML output sent to stdout. A single regex scans page openings
// and words in document order: each "<page " starts a new list, and each word joins the latest
// list. If the process does not finish within 60 s, the result is empty, and the caller's
// page-count comparison then fails.
QList<QList<Word>> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<Word>> pages;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.append(QList<Word>());
            continue;
        }
        // A word matched before any page opening has no page to join, so it is dropped.
        if (pages.isEmpty())
            continue;
        // xMin/yMin and xMax/yMax are opposite corners, and QRectF(a, b) builds the box from its
        // top-left and bottom-right.
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        // Ligatures ("ﬂ") back to their letters.
        pages.last().append({m.captured(5).normalized(QString::NormalizationForm_KC), QRectF(a, b)});
    }
    return pages;
}

// Converts a box from millimetres to points: 72 points per inch over 25.4 mm per inch is about
// 2.8346 pt/mm. A box 100 mm wide becomes about 283.46 pt.
QRectF mmToPt(const QRectF& mm)
{
    const double k = 72 / 25.4;
    return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k);
}

// The words whose middle lies in `box`, in reading order.
QString wordsIn(const QList<Word>& words, const QRectF& box)
{
    // The box is widened by half a point on each side, so a word whose middle sits exactly on an
    // edge still counts as inside.
    QList<Word> inside;
    for (const Word& w : words)
        if (box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.rectPt.center()))
            inside << w;
    // Tops within 1 pt of each other count as one line, ordered left to right; otherwise the
    // higher word comes first. Words with tops at 100.2 and 100.9 are ordered by their left edges,
    // and one at 112 follows both.
    std::sort(inside.begin(), inside.end(), [](const Word& a, const Word& b) {
        if (std::abs(a.rectPt.top() - b.rectPt.top()) > 1)
            return a.rectPt.top() < b.rectPt.top();
        return a.rectPt.left() < b.rectPt.left();
    });
    // The texts are joined without spaces so the result can be compared with squeezed() of what
    // the layout meant to print.
    QString out;
    for (const Word& w : inside)
        out += w.text;
    return out;
}

// The words of `box` (their middle in it) that reach out of it by more than a hair.
QList<Word> wordsOverTheEdge(const QList<Word>& words, const QRectF& box)
{
    // A word's middle decides which box it belongs to, using the same half-point margin as
    // wordsIn. The word is reported only if its whole rectangle reaches more than 1 pt past the
    // box. In a box 100 pt wide, a word spanning 95 to 101.5 pt has its middle inside but its
    // right edge past 101, so it is reported.
    QList<Word> over;
    const QRectF near = box.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF edge = box.adjusted(-1, -1, 1, 1);
    for (const Word& w : words)
        if (near.contains(w.rectPt.center()) && !edge.contains(w.rectPt))
            over << w;
    return over;
}

} // namespace

// Prints the longest values through every shipped layout, in a Turkish and in an English database.
// It checks the result from the words read back from the exported PDF, and checks the charge lines
// from the prepared pages.
class TestLayouts : public QObject {
    Q_OBJECT

    // The longest contract through a shipped layout, in the database's language.
    static void printLongest(const QString& file, bool english, report::Template& t, report::Document& doc)
    {
        data::NewDatabaseOptions options;
        options.english = english;
        // The database gets companySql, so the company row carries the long address, the bitmap
        // logo and the forty articles.
        ContractWindow cw(options, companySql());
        storeLongestContract(cw);
        t = report::Template::load(layoutsDir() + QLatin1Char('/') + file);
        // Any warning raised while loading the layout fails the test, with the warnings joined
        // into the message.
        QVERIFY2(t.warnings().isEmpty(), qPrintable(t.warnings().join('\n')));
        print::ContractReport& r = cw.w().printing();
        // The loaded template replaces the report before the preview runs. The showPreview hook
        // only copies the prepared document out, so no window is needed.
        r.frReport1 = t;
        r.showPreview = [&](report::PreviewWindow& w) { doc = w.document(); };
        r.preview(&cw.w());
        // A QVERIFY here returns only from this helper. Callers must check
        // QTest::currentTestFailed() before going on.
        QVERIFY2(doc.pageCount() > 0, "nothing was printed");
        QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
    }

private slots:
    // Every check in this class reads PDFs through pdftotext, so its absence is dealt with once,
    // before any test runs.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            SKIP_UNLESS_CI("pdftotext is missing: scripts/packages.sh installs poppler-utils");
    }

    // Ten rows: each of the five layouts with a Turkish and an English database, named like
    // "Sozlesme1.frf tr".
    void longestValuesPrintWholeInEveryLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("english");
        for (const char* file : {"Sozlesme1.frf", "Sozlesme2.frf", "Sozlesme3.frf", "Sozlesme4.frf", "Sozlesme.frf"})
            for (bool english : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(file), english ? "en" : "tr")))
                    << QString::fromLatin1(file) << english;
    }

    void longestValuesPrintWholeInEveryLayout()
    {
        QFETCH(QString, file);
        QFETCH(bool, english);
        report::Template t;
        report::Document doc;
        printLongest(file, english, t, doc);
        // A failure inside printLongest does not end this function, so it stops here before using
        // an empty document.
        if (QTest::currentTestFailed())
            return;

        // The temporary folder and the PDF inside it are removed when the test ends.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("contract.pdf"));
        QVERIFY(doc.exportPdf(pdf));
        // When MOTAVEK_PRINTS_DIR is set, a second copy is kept there under the layout's name and
        // language, to be looked at by eye.
        if (!qEnvironmentVariableIsEmpty("MOTAVEK_PRINTS_DIR"))
            doc.exportPdf(qEnvironmentVariable("MOTAVEK_PRINTS_DIR") + QStringLiteral("/longest-")
                          + QFileInfo(file).completeBaseName() + (english ? "-en" : "-tr") + QStringLiteral(".pdf"));
        const QList<QList<Word>> pages = pdfWords(pdf);
        // Equal counts show that pdftotext finished and found a page for each prepared page. A
        // timeout would give zero pages.
        QCOMPARE(pages.size(), doc.pageCount());

        // Each text the layout fills in is printed whole, inside its own box.
        QString printed;
        QStringList faults;
        for (int p = 0; p < doc.pageCount(); ++p) {
            for (const report::PageItem& item : doc.items(p)) {
                // Only text objects with something visible are checked. Pictures, tick boxes and
                // blank texts are skipped.
                if (item.object->type != report::ObjectType::Text || item.text.trimmed().isEmpty())
                    continue;
                const QString want = squeezed(item.text);
                const QString got = wordsIn(pages[p], mmToPt(item.rectMm));
                if (got != want)
                    faults << QStringLiteral("page %1, box at %2,%3 mm: printed \"%4\", meant \"%5\"")
                                  .arg(p + 1)
                                  .arg(item.rectMm.left())
                                  .arg(item.rectMm.top())
                                  .arg(got, want);
                // Whole words inside the box, not just their middles: a line half out of its box
                // is cut on paper, or runs into the box next to it.
                for (const Word& w : wordsOverTheEdge(pages[p], mmToPt(item.rectMm)))
                    faults << QStringLiteral("page %1, box at %2,%3 mm: \"%4\" runs over its edge")
                                  .arg(p + 1)
                                  .arg(item.rectMm.left())
                                  .arg(item.rectMm.top())
                                  .arg(w.text);
                // Collects what each box was meant to print. Faults must be empty before this is
                // used, so by then every piece was also read back whole.
                printed += want;
            }
            // No two words on top of each other.
            const QList<Word>& words = pages[p];
            // Compares every pair of words on the page. An overlap of at least 0.3 pt in both
            // directions counts, so words that only touch, or share a hairline from rounding,
            // pass.
            for (int i = 0; i < words.size(); ++i)
                for (int j = i + 1; j < words.size(); ++j) {
                    const QRectF both = words[i].rectPt.intersected(words[j].rectPt);
                    if (both.width() >= 0.3 && both.height() >= 0.3)
                        faults << QStringLiteral("page %1: \"%2\" and \"%3\" overlap").arg(p + 1).arg(words[i].text, words[j].text);
                }
        }
        // QtTest cuts a long message short: every fault on its own line first.
        for (const QString& f : std::as_const(faults))
            qWarning().noquote() << f;
        // All faults are reported together, so one run shows every box that went wrong.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The long values the layout shows are among what was printed whole.
        for (const auto& [field, value] : kLongest)
            if (t.toXml().contains(QByteArray("[Sozlesme.") + field + ']') && squeezed(QString::fromUtf8(value)).size() > 12)
                QVERIFY2(printed.contains(squeezed(QString::fromUtf8(value))) || file == QLatin1String("Sozlesme.frf"),
                         qPrintable(QStringLiteral("%1 is not printed whole").arg(QLatin1String(field))));

        // The full contract's articles: every one printed, once, in order.
        bool articles = false;
        // Any rich item on any page means the layout carries the contract articles.
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::PageItem& item : doc.items(p))
                articles |= bool(item.rich);
        if (articles) {
            // All words of all pages joined by spaces. Each head ends with its own dot, so it
            // shows up as one searchable unit.
            QString all;
            for (const QList<Word>& words : pages)
                for (const Word& w : words)
                    all += w.text + QLatin1Char(' ');
            // Each head is searched from where the previous one was found, which enforces the
            // order. A second search from just past the match must fail, which rules out a repeat.
            // "Madde3Başlığı." must appear after "Madde2Başlığı." and only once.
            qsizetype at = 0;
            for (const QString& head : articleHeads()) {
                const qsizetype found = all.indexOf(head + QLatin1Char('.'), at);
                QVERIFY2(found >= 0, qPrintable(head + QStringLiteral(" is missing or out of order")));
                QVERIFY2(all.indexOf(head + QLatin1Char('.'), found + 1) < 0, qPrintable(head + QStringLiteral(" is printed twice")));
                at = found;
            }
        }
    }

    // A line for each extra that charges something and none for the others (the fourth carries
    // no amount); the day count and the tax rate as the reader writes them.
    void chargesPrintAsTheReaderWritesThem_data()
    {
        // One row per layout and language: the number of extra-charge lines expected, the day
        // count as printed, and the tax rate.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("extraLines");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("rate"); // empty: the layout shows none
        // Per layout: how many Ek_Bedel lines it prints, and whether it shows a tax rate.
        struct Layout {
            const char* file;
            int extraLines;
            bool rate;
        };
        // The blank form keeps empty lines to write in: printed from the contract window, it has no contract.
        for (const Layout& l : {Layout{"Sozlesme1.frf", 4, true}, Layout{"Sozlesme2.frf", 4, true}, Layout{"Sozlesme3.frf", 0, false},
                                Layout{"Sozlesme4.frf", 4, true}, Layout{"Sozlesme.frf", 0, true}})
            for (bool english : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(l.file), english ? "en" : "tr")))
                    << QString::fromLatin1(l.file) << english << l.extraLines
                    << QString::fromUtf8(english ? "130 days" : "130 gün")
                    << (l.rate ? QString::fromLatin1(english ? "20%" : "%20") : QString());
    }

    void chargesPrintAsTheReaderWritesThem()
    {
        QFETCH(QString, file);
        QFETCH(bool, english);
        QFETCH(int, extraLines);
        QFETCH(QString, days);
        QFETCH(QString, rate);
        report::Template t;
        report::Document doc;
        printLongest(file, english, t, doc);
        if (QTest::currentTestFailed())
            return;
        // Counts the objects that print [Ek_Bedel.Tutar]: one for each extra line the detail band
        // produced.
        int lines = 0;
        QStringList texts;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::PageItem& item : doc.items(p)) {
                // Each item's text is kept whole. QStringList::contains later matches whole items
                // only, so "130 gün" must be a text of its own, not part of a longer one.
                texts << item.text;
                // Fixed lines of the five extras would print the unused ones too.
                QVERIFY2(!QRegularExpression(QStringLiteral("\\[Sozlesme\\.Ek\\d")).match(item.object->text).hasMatch(),
                         qPrintable(item.object->text));
                if (item.object->text.contains(QLatin1String("[Ek_Bedel.Tutar]")))
                    ++lines;
            }
        // Sozlesme3.frf and Sozlesme.frf show no extra lines; the other layouts show one for each
        // charged extra.
        QCOMPARE(lines, extraLines);
        QVERIFY2(texts.contains(days), qPrintable(texts.join(QLatin1String(" | "))));
        if (!rate.isEmpty())
            QVERIFY2(texts.contains(rate), qPrintable(texts.join(QLatin1String(" | "))));
    }
};

// Generates main() for the test class. The moc include is needed because the class is defined in
// this .cpp file.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
