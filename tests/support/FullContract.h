/*
 * Builds the data the print tests need. A bitmap logo and RTF articles go into the company row
 * through companySql, which yields an UPDATE statement of the kind ContractWindow runs as
 * setupSql. storeFullContract writes one contract with every field filled, plus accessories,
 * through a ContractWindow's queries. copyLayouts copies the shipped layout files into a folder.
 * withPrintWindow clicks the print button and hands the opened print window to a callback.
 */
#pragma once

// A contract with every part filled, the company details and logo it prints with, the shipped
// layouts and the print window: for the print tests and the pictures of the print windows.
#include "support/ContractWindow.h"

#include "controls/DbEdit.h"
#include "print/Sozlesme_Yazdir.h"
#include "text/RtfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

namespace testing::full {

// Default names for copyLayouts; each one must exist in layoutsDir().
inline const QStringList kLayouts {QStringLiteral("Sozlesme1.frf"), QStringLiteral("Sozlesme2.frf"),
                                   QStringLiteral("Sozlesme3.frf"), QStringLiteral("Sozlesme4.frf"),
                                   QStringLiteral("Sozlesme.frf")};

// MOTAVEK_LAYOUTS_DIR is a string macro supplied at build time.
inline QString layoutsDir() { return QStringLiteral(MOTAVEK_LAYOUTS_DIR); }

// A company logo as the company window stores it: the bytes of a bitmap file.
inline QByteArray logoBitmap()
{
    // A 360 by 180 white image with a dark rounded panel and bold white text centred on it, saved
    // below as BMP bytes.
    QImage img(360, 180, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(31, 58, 95));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(10, 30, 340, 120), 30, 30);
    p.setPen(Qt::white);
    // The font is requested by family name, and Qt substitutes another font where it is missing,
    // so the picture can differ between machines.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(70);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(10, 30, 340, 120), Qt::AlignCenter, QStringLiteral("ÖZGÜR"));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return bytes;
}

inline QByteArray articlesRtf()
{
    QString html;
    const QStringList heads {QStringLiteral("Taraflar ve konu"),
                             QStringLiteral("Aracın teslimi"),
                             QStringLiteral("Kullanım şartları"),
                             QStringLiteral("Sigorta ve hasar"),
                             QStringLiteral("Yakıt"),
                             QStringLiteral("Gecikme"),
                             QStringLiteral("Ödeme"),
                             QStringLiteral("Trafik cezaları"),
                             QStringLiteral("Uyuşmazlık")};
    // One paragraph per heading, numbered from 1, e.g. "1. Taraflar ve konu." in bold followed by
    // the shared body, which carries the Turkish letters in both cases so the RTF writer must
    // encode them.
    for (int i = 0; i < heads.size(); ++i)
        html += QStringLiteral("<p style='font-size:8pt'><b>%1. %2.</b> Kiracı aracı özenle kullanır, "
                               "yalnızca sözleşmede adı yazılı sürücülere kullandırır; araç şehir dışına ancak "
                               "kiraya verenin yazılı izniyle çıkarılır. Bu madde ığüşöçİĞÜŞÖÇ harflerini de "
                               "taşır.</p>")
                    .arg(i + 1)
                    .arg(heads[i]);
    QTextDocument doc;
    doc.setHtml(html);
    return text::RtfWriter::fromDocument(doc);
}

inline QString sqlText(QString s)
{
    // Wraps the text in single quotes and doubles each quote inside it, so it's becomes 'it''s';
    // taking s by value lets replace work on a copy.
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

inline QString companySql()
{
    return QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='Özgür Oto Kiralama Ltd. Şti.', "
                          "Adres='Atatürk Bulvarı No: 112/4, Çankaya / Ankara', Telefon='0312 444 58 58', "
                          "Mail='rezervasyon@ozguroto.com.tr', Web='www.ozguroto.com.tr', Yetkili='Gökhan Işık', "
                          "Vergi_Dairesi='Kavaklıdere', Vergi_Numarasi='6480012345', Logo=X'%1', "
                          "Sozlesme_Maddeleri=%2")
        .arg(QString::fromLatin1(logoBitmap().toHex()), sqlText(QString::fromLatin1(articlesRtf())));
}

// A contract with every part filled: two drivers, a guarantor, five extras and eight accessories,
// two of them missing at return.
inline qint64 storeFullContract(ContractWindow& cw)
{
    db::Query& q = cw.q();
    q.append();
    const QList<QPair<const char*, const char*>> values {
        {"TC_Kimlik_No", "12345678950"},
        {"Ad", "Ayşe"},
        {"Soyad", "Yılmaz"},
        {"Kir_Tel", "0532 111 22 33"},
        {"Kir_Adres", "Gazi Mustafa Kemal Bulvarı No: 41 Daire 7, Kızılay / Ankara"},
        {"Is_Adres", "Şişli Plaza Kat 12, İstanbul"},
        {"Is_Tel", "0212 333 44 55"},
        {"Pasaport_No", "U12345678"},
        {"Ulke", "Türkiye"},
        {"Surucu_TC_Kimlik", "12345678950"},
        {"Surucu_Ad_Soyad", "Ayşe Yılmaz"},
        {"Dogum_Yeri", "Iğdır"},
        {"Dogum_Tar", "15.07.1985"},
        {"Ehliyet_No", "B-556677"},
        {"Ehliyet_Ver_Yer", "Çankaya"},
        {"Ehliyet_Tar", "02.03.2005"},
        {"Ehliyet_Exp_Date", "02.03.2035"},
        {"Sofor2_TC_Kimlik", "98765432109"},
        {"Sofor2_Ad_Soyad", "Mehmet Öztürk"},
        {"Sofor2_Dog_Yer", "Muğla"},
        {"Sofor2_Dog_Tar", "01.12.1990"},
        {"Sofor2_Ehliyet_No", "B-998877"},
        {"Sofor2_Ehliyet_Ver_Yer", "Bodrum"},
        {"Sofor2_Ehliyet_Tar", "05.06.2010"},
        {"Sofor2_Exp_Date", "05.06.2030"},
        {"Kefil_Ad_Soyad", "Çağrı Şahin"},
        {"Kefil_Tel", "0533 999 88 77"},
        {"Kefil_Adres", "Bağdat Caddesi 250, Kadıköy / İstanbul"},
        {"Arac_Plaka", "06 ÇĞ 2026"},
        {"Marka", "Renault"},
        {"Tip", "Clio Touch"},
        {"Model", "2025"},
        {"Renk", "Gümüş Gri"},
        {"Cikis_Tarihi", "01.05.2026"},
        {"Cikis_Saati", "09:30"},
        {"Donus_Tarihi", "06.05.2026"},
        {"Donus_Saati", "18:00"},
        {"Cikis_Ist", "Esenboğa Havalimanı"},
        {"Donus_Ist", "Kızılay Ofis"},
        {"Cikis_Km", "45210"},
        {"Donus_Km", "46105"},
        {"Cikis_Ben", "4/4"},
        {"Donus_Ben", "3/4"},
        {"Gun", "5"},
        {"Gunluk", "1250,50"},
        {"Kira_Tutari", "6252,50"},
        {"Aciklama", "Araç yıkanmış ve tam depo teslim edildi; sağ arka jantta eski çizik var."},
        {"Ek1", "150"},
        {"Ek2", "400"},
        {"Ek3", "75"},
        {"Ek4", "900"},
        {"Ek5", "250"},
        {"Ek5_Aciklama", "Tek Yön Bırakma"}};
    // Every value is text set with setAsString, so dates, times and amounts such as "1250,50" pass
    // through each field's own text conversion.
    for (const auto& [field, value] : values)
        q.fieldByName(QLatin1String(field)).setAsString(QString::fromUtf8(value));
    q.post();
    db::Query& a = cw.w().ADOQueryAksesuarlar;
    for (const char* name : {"Navigasyon Cihazı", "Çocuk Koltuğu"}) {
        a.append();
        a.fieldByName(QStringLiteral("Aksesuar_Adi")).setAsString(QString::fromUtf8(name));
        a.post();
    }
    // Checked at the return: all back but the spare wheel and the navigation device.
    for (int row = 0; row < a.recordCount(); ++row) {
        // Rows 1 and 6 are skipped by index, so which accessories stay unchecked depends on the
        // order of rows in the accessory query; every other row gets Sonrasi set to True.
        if (row == 1 || row == 6)
            continue;
        a.moveTo(row);
        a.edit();
        a.fieldByName(QStringLiteral("Sonrasi")).setAsString(QStringLiteral("True"));
        a.post();
    }
    // Read from the contract query's current row after posting, as the stored contract's id.
    return q.fieldByName(QStringLiteral("Kimlik")).asInteger();
}

inline void copyLayouts(const QString& folder, const QStringList& names = kLayouts)
{
    for (const QString& name : names) {
        // The old file is removed first because QFile::copy does not overwrite. A failed copy
        // fails the test with the layout's name, but QVERIFY2 returns only from this helper.
        QFile::remove(folder + QLatin1Char('/') + name);
        QVERIFY2(QFile::copy(layoutsDir() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name),
                 qPrintable(name));
    }
}

// Runs `f` on the print window that the contract window's print button opens.
template <typename F>
inline void withPrintWindow(ContractWindow& cw, F f)
{
    bool ran = false;
    // The handler is queued before the click because the click opens a modal window and returns
    // only after it closes; the zero timer fires inside that modal loop.
    testing::whenModalShown([&](QDialog* d) {
        auto* form = qobject_cast<TFormSoz_Yazdir*>(d);
        // A failed check returns only from this lambda, and whenModalShown then rejects the
        // still-open window.
        QVERIFY(form);
        ran = true;
        // When MOTAVEK_PRINTS_DIR is set, a picture of the print window is saved there.
        if (!qEnvironmentVariableIsEmpty("MOTAVEK_PRINTS_DIR")) // to look at
            form->grab().save(qEnvironmentVariable("MOTAVEK_PRINTS_DIR") + QStringLiteral("/print-window.png"));
        f(*form);
    });
    cw.click(cw.w().BitBtn10);
    // ran stays false when no modal dialog appeared at all; a dialog of another type fails the
    // check above before ran is set.
    QVERIFY(ran);
}

} // namespace testing::full
