// The company details window and the contract articles window, as the clerk uses them, read
// back from the database file.
#include "support/TestSupport.h"
#include "support/ContractWindow.h"
#include "support/LibreOffice.h"
#include "support/Pictures.h"
#include "support/TypedArticles.h"

#include "company/Firma_Bilgileri.h"
#include "company/Sozlesme_Maddeleri.h"
#include "controls/DbEdit.h"
#include "controls/DbImage.h"
#include "controls/DbMemo.h"
#include "controls/DbRichEdit.h"
#include "data/DataModule.h"
#include "text/RtfReader.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QImage>
#include <QImageReader>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

using testing::ContractWindow;
using testing::typeArticles;

using testing::showActive;

namespace {

// A small picture with something in every corner, so a wrong orientation or size shows.
QImage testPicture(int w, int h)
{
    // Blue all over, a yellow top-left quarter, a white bottom-right quarter and text in the
    // middle; w - w / 2 lets the white quarter reach the edge when a size is odd.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(240, 200, 20));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("OTO"));
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    // The picture encoded in the given format into memory; if saving fails the array stays empty.
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// A JPEG with a small picture inside its header, as cameras write their thumbnail.
QByteArray withThumbnail(const QByteArray& jpeg)
{
    // A 16 by 8 thumbnail, encoded the same way.
    const QByteArray thumb = encoded(testPicture(16, 8), "JPEG");
    // The size argument keeps the two NUL bytes after Exif, where a plain C string would end.
    QByteArray app1("Exif\0\0", 6);
    app1 += thumb;
    // A JPEG segment's length counts its own two length bytes with the payload; it is written high
    // byte first in two bytes, so it must stay below 65536, which a 16 by 8 thumbnail does.
    const int length = app1.size() + 2;
    // The segment goes right after the first two bytes, the start-of-image marker, so the
    // thumbnail's own start and end markers come before the real picture's data.
    QByteArray out = jpeg.left(2);
    out += char(0xFF);
    out += char(0xE1);
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += app1;
    out += jpeg.mid(2);
    return out;
}

// A failed open or short write fails the test and returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Read straight from the database file, so the test sees what was stored, not what the window
// shows.
QByteArray storedLogo(ContractWindow& cw)
{
    return cw.db.scalar("SELECT Logo FROM Firma_Bilgisi").toByteArray();
}

QString storedArticles(ContractWindow& cw)
{
    return cw.db.scalar("SELECT Sozlesme_Maddeleri FROM Firma_Bilgisi").toString();
}


// Opens the window through the contract window's button and runs `f` on it while it is shown.
template <typename W, typename F>
bool throughButton(ContractWindow& cw, QAbstractButton* button, F f)
{
    // The handler is set before the click so it is in place when the dialog shows; opened stays
    // false if no dialog appears, and a QVERIFY failing inside returns from the handler only.
    bool opened = false;
    testing::whenModalShown([&](QDialog* d) {
        opened = true;
        auto* w = qobject_cast<W*>(d);
        QVERIFY(w);
        f(w);
    });
    cw.click(button);
    return opened;
}

// The formatting of the text runs of a document, e.g. "Kalın: b f=DejaVu Serif".
QStringList runs(const QTextDocument& doc)
{
    // Each block and each fragment in it, a fragment being a run of one format; text is trimmed
    // and fragments of only spaces are left out.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString text = it.fragment().text().trimmed();
            if (text.isEmpty())
                continue;
            QStringList a;
            if (f.fontWeight() >= QFont::Bold)
                a << "b";
            if (f.fontItalic())
                a << "i";
            if (f.fontUnderline())
                a << "u";
            // The family is resolved against the document's default font, so text without a family
            // of its own reports the default one.
            a << "f=" + f.font().resolve(doc.defaultFont()).families().value(0);
            // E.g. bold text in DejaVu Sans gives "Kalın: b f=DejaVu Sans".
            out << text + ": " + a.join(' ');
        }
    }
    return out;
}

// A company row with a logo, for the tests that must keep or remove it.
QString withLogo(const QByteArray& logo)
{
    // Also sets the company name, which logoRemoval expects to survive; the logo goes in as an SQL
    // hex blob literal.
    return QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='Ege Oto', Logo=X'%1'").arg(QString::fromLatin1(logo.toHex()));
}

// The size of the text and alignment of the paragraph that hold `word`.
QString sizeAndAlignment(const QTextDocument& doc, const QString& word)
{
    // The first match of the word; a null cursor when it is not in the document.
    const QTextCursor c = doc.find(word);
    if (c.isNull())
        return QStringLiteral("missing");
    // Only the horizontal part of the alignment is compared.
    const Qt::Alignment a = c.block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // A cursor's char format is that of the character before its position, here the last letter of
    // the match.
    return QStringLiteral("%1pt %2").arg(c.charFormat().fontPointSize()).arg(a == Qt::AlignHCenter ? "centre" : "other");
}

// The runs typeArticles produces: the first fragment is "Madde 1:" itself, so with the ": "
// separator of runs it reads "Madde 1::".
const QStringList kTypedRuns = {"Madde 1:: f=DejaVu Sans", "Kalın: b f=DejaVu Sans", "Eğik: i f=DejaVu Sans",
                                "Madde 2: Araç temiz teslim edilir.: f=DejaVu Serif"};

// Where the group opened at `open` closes (escaped braces and backslashes skipped); -1 if never.
int closingBrace(const QString& rtf, int open)
{
    // Depth starts at 0, the brace at open makes it 1, and the matching brace brings it back to 0.
    int depth = 0;
    for (int i = open; i < rtf.size(); ++i) {
        const QChar c = rtf.at(i);
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i;
    }
    // -1 when the group never closes.
    return -1;
}

} // namespace

class TestCompany : public QObject {
    Q_OBJECT

    QString m_startFolder;

private slots:
    void initTestCase()
    {
        // Every test runs with the Turkish locale as the default.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Kept so that cleanup can return to it after tests that change the current folder.
        m_startFolder = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(m_startFolder); }

    // A JPEG becomes the bytes of a bitmap file, converted in memory: nothing is written into
    // the working folder or beside the program.
    void jpegIsStoredAsBitmap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("grey");
        // Empty for a plain file; the word thumbnail selects withThumbnail instead of appending
        // bytes.
        QTest::addColumn<QByteArray>("after"); // what follows the picture in the file
        QTest::newRow("upper case") << "LOGO.JPG" << false << QByteArray();
        QTest::newRow("lower case") << "logo.jpeg" << false << QByteArray();
        QTest::newRow("mixed case") << "Logo.JpEg" << false << QByteArray();
        QTest::newRow("grey picture") << "gri.jpg" << true << QByteArray();
        QTest::newRow("thumbnail in the header") << "kamera.jpg" << false << QByteArray("thumbnail");
        // A phone's motion photo carries its video after the picture.
        QTest::newRow("data after the picture") << "hareketli.jpg" << false << QByteArray(8000, 'v');
    }
    void jpegIsStoredAsBitmap()
    {
        QFETCH(QString, name);
        QFETCH(bool, grey);
        QFETCH(QByteArray, after);
        QTemporaryDir pictures, work;
        // In grey the yellow quarter stays light enough to pass the red check at the top-left
        // corner.
        const QImage picture = grey ? testPicture(96, 40).convertToFormat(QImage::Format_Grayscale8) : testPicture(96, 40);
        const QByteArray jpeg = encoded(picture, "JPEG");
        writeFile(pictures.filePath(name), after == "thumbnail" ? withThumbnail(jpeg) : jpeg + after);
        // The current folder is a fresh empty one, so anything written relative to it shows in the
        // check at the end.
        QDir::setCurrent(work.path());
        ContractWindow cw;
        // What the database folder held before the picture was chosen.
        const QStringList programFolder = QDir(cw.db.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const bool opened = throughButton<TFormFirma_Bilgisi>(cw, cw.w().BitBtn7, [&](TFormFirma_Bilgisi* f) {
            // The open-picture dialog is a replaceable function, here returning the test file
            // instead of asking.
            f->OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath(name); };
            // BitBtn1 loads the picture; BitBtn3 then closes the window.
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            QCOMPARE(f->DBImage1->image().size(), QSize(96, 40)); // shown at once
            QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
        });
        QVERIFY(opened);
        QVERIFY(cw.prompts.shown.isEmpty());
        const QByteArray logo = storedLogo(cw);
        // A bitmap file starts with the letters BM.
        QVERIFY(logo.startsWith("BM"));
        QBuffer buffer;
        buffer.setData(logo);
        QImageReader reader(&buffer, "BMP");
        const QImage back = reader.read();
        QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(back.size(), QSize(96, 40));
        // The light corner is top left, the white one bottom right.
        QVERIFY2(QColor(back.pixel(5, 5)).red() > 150, qPrintable(QColor(back.pixel(5, 5)).name()));
        QVERIFY2(QColor(back.pixel(90, 35)).lightness() > 230, qPrintable(QColor(back.pixel(90, 35)).name()));
        // The working folder is still empty and the database folder holds the same entries as
        // before.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(cw.db.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), programFolder);
    }

    void bitmapIsStoredByteForByte()
    {
        QTemporaryDir pictures;
        // An 8-bit bitmap: converting it in any way would change its bytes.
        const QByteArray bmp = encoded(testPicture(33, 17).convertToFormat(QImage::Format_Indexed8), "BMP");
        writeFile(pictures.filePath("logo.bmp"), bmp);
        ContractWindow cw;
        // Built directly, with the contract window as parent, rather than through its button.
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath("logo.bmp"); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QCOMPARE(f.DBImage1->image().size(), QSize(33, 17));
        // Closing by the close box stores the logo.
        f.close();
        // The stored logo is the file exactly as it was on disk.
        QCOMPARE(storedLogo(cw), bmp);
    }

    // Any other picture (a PNG, a JPEG under a bitmap's name) is kept as a bitmap file too, as
    // the logo column holds and the printed layouts read; transparency becomes white.
    void otherPicturesBecomeBitmaps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Left half opaque red, right half fully transparent.
        QImage clear(40, 20, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QPainter(&clear).fillRect(0, 0, 20, 20, QColor(200, 0, 0));
        QTest::newRow("PNG with transparency") << "logo.png" << encoded(clear, "PNG");
        // JPEG bytes under a bitmap's name, so the kind must come from the contents, not the name;
        // the alpha is dropped before encoding.
        QTest::newRow("JPEG named .bmp") << "logo.bmp" << encoded(clear.convertToFormat(QImage::Format_RGB32), "JPEG");
    }
    void otherPicturesBecomeBitmaps()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir pictures;
        writeFile(pictures.filePath(name), bytes);
        ContractWindow cw;
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath(name); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        f.close();
        const QByteArray logo = storedLogo(cw);
        QVERIFY(logo.startsWith("BM"));
        const QImage back = QImage::fromData(logo, "BMP");
        QCOMPARE(back.size(), QSize(40, 20));
        // The left half is still red.
        QVERIFY(QColor(back.pixel(5, 5)).red() > 150 && QColor(back.pixel(5, 5)).green() < 80);
        // Only the PNG carries transparency, so only it is checked for white in the right half.
        if (name.endsWith(".png"))
            QCOMPARE(QColor(back.pixel(35, 10)), QColor(Qt::white));
    }

    // Cancelling the dialog changes nothing and starts no editing.
    void cancelledPictureDialogChangesNothing()
    {
        const QByteArray bmp = encoded(testPicture(20, 10), "BMP");
        ContractWindow cw({}, withLogo(bmp));
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        // An empty path is what a cancelled dialog returns.
        f.OpenPictureDialog1 = [](QWidget*) { return QString(); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        // No editing of the company row has started.
        QVERIFY(!cw.w().DataModule1.ADOQueryFirma_.isEditing());
        f.close();
        QCOMPARE(storedLogo(cw), bmp);
    }

    // A file that is no picture, or a damaged one, leaves the logo as it was and says why.
    void badPictureLeavesTheLogo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = encoded(testPicture(64, 64), "JPEG");
        const QByteArray bmp = encoded(testPicture(64, 64), "BMP");
        QTest::newRow("text named .jpg") << "notlar.jpg" << QByteArray("Bu bir resim değil\n");
        QTest::newRow("jpeg cut short") << "kesik.JPG" << jpeg.left(40);
        QTest::newRow("jpeg cut in half") << "yarim.jpg" << jpeg.left(jpeg.size() / 2);
        // The last two bytes of a JPEG are its end-of-image marker.
        QTest::newRow("jpeg cut before its end mark") << "kesik2.jpg" << jpeg.left(jpeg.size() - 2);
        const QByteArray camera = withThumbnail(jpeg);
        QTest::newRow("jpeg with a thumbnail, cut") << "kamera.jpg" << camera.left(camera.size() - 200);
        QTest::newRow("text named .bmp") << "notlar.bmp" << QByteArray("BM but nothing else of a bitmap");
        QTest::newRow("bitmap cut short") << "kesik.bmp" << bmp.left(60);
        QTest::newRow("bitmap cut in half") << "yarim.bmp" << bmp.left(bmp.size() / 2);
        QTest::newRow("empty file") << "bos.bmp" << QByteArray();
        // The dash means no file is written at all.
        QTest::newRow("missing file") << "yok.jpg" << QByteArray("-");
    }
    void badPictureLeavesTheLogo()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir pictures;
        if (bytes != "-")
            writeFile(pictures.filePath(name), bytes);
        const QByteArray logo = encoded(testPicture(20, 10), "BMP");
        ContractWindow cw({}, withLogo(logo));
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath(name); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        // Exactly one warning, naming the file and saying the logo was not changed.
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Warning);
        QVERIFY2(cw.prompts.shown[0].text.contains(name) && cw.prompts.shown[0].text.contains("Logo değiştirilmedi"),
                 qPrintable(cw.prompts.shown[0].text));
        QCOMPARE(f.DBImage1->image().size(), QSize(20, 10)); // still the old logo
        // And the company row is not left in editing.
        QVERIFY(!cw.w().DataModule1.ADOQueryFirma_.isEditing());
        f.close();
        QCOMPARE(storedLogo(cw), logo);
    }

    // A phone camera's picture, or any large one, is stored at print size: at most 1,600 pixels
    // on its long side, so the database grows by a few megabytes, not by the camera's 150.
    void largePicturesAreStoredAtPrintSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        // The long side is brought to 1600 and the other scaled with it: 8160 by 6120 gives 1600
        // by 6120 × 1600 / 8160 = 1200.
        QTest::newRow("phone camera JPEG") << "IMG_20260501_093012.jpg" << QSize(8160, 6120) << QSize(1600, 1200);
        // Upright, the long side is the height: 1800 by 2400 gives 1200 by 1600.
        QTest::newRow("upright JPEG") << "DIKEY.JPEG" << QSize(1800, 2400) << QSize(1200, 1600);
        QTest::newRow("scanned bitmap") << "tarama.bmp" << QSize(4000, 2000) << QSize(1600, 800);
        QTest::newRow("PNG") << "logo.png" << QSize(3200, 1600) << QSize(1600, 800);
        // Already 1600 on its long side, so it keeps its size.
        QTest::newRow("JPEG of print size as it is") << "logo.jpg" << QSize(1600, 900) << QSize(1600, 900);
    }
    void largePicturesAreStoredAtPrintSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        QTemporaryDir pictures;
        {
            const QImage picture = testing::quarters(size);
            const char* format = name.endsWith(".bmp") ? "BMP" : name.endsWith(".png") ? "PNG" : "JPEG";
            writeFile(pictures.filePath(name), testing::encoded(picture, format, 95));
        }
        ContractWindow cw;
        // The database file with its SQLite write-ahead log and journal; a file that does not
        // exist counts 0.
        auto fileSize = [&] {
            qint64 n = 0;
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")})
                n += QFileInfo(cw.db.path() + suffix).size();
            return n;
        };
        const qint64 before = fileSize();
        const bool opened = throughButton<TFormFirma_Bilgisi>(cw, cw.w().BitBtn7, [&](TFormFirma_Bilgisi* f) {
            f->OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath(name); };
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            QVERIFY(!f->DBImage1->image().isNull()); // shown at once
            QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
        });
        QVERIFY(opened);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        const QByteArray logo = storedLogo(cw);
        QVERIFY(logo.startsWith("BM"));
        const QImage back = QImage::fromData(logo, "BMP");
        QCOMPARE(back.size(), stored);
        // Empty when the four quarters of the stored picture are where they were drawn; otherwise
        // it says what differs.
        const QString problem = testing::quartersProblem(back);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A bitmap of that size and nothing more: three bytes a pixel and a header.
        QVERIFY2(logo.size() <= qint64(stored.width()) * stored.height() * 4 + 1024, qPrintable(QString::number(logo.size())));
        const qint64 growth = fileSize() - before;
        // Under 8 MiB: a stored 1600 by 1200 picture at four bytes a pixel is 7,680,000 bytes,
        // about 7.3 MiB.
        QVERIFY2(growth < 8 * 1024 * 1024, qPrintable(QStringLiteral("the database grew by %1 bytes").arg(growth)));
    }

    // A picture beyond what the program reads is refused with the limit of its kind, stated
    // in the office's language; the logo stays as it was.
    void picturesBeyondTheLimitAreRefused_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // A PNG whose header claims 9000 by 8000, 72 megapixels, above the 64 allowed for a PNG.
        const QByteArray png = testing::pngClaiming(QSize(9000, 8000));
        // A JPEG claiming 20000 by 15000, 300 megapixels, above the 250 allowed for a JPEG.
        const QByteArray jpeg = testing::jpegClaiming(QSize(20000, 15000));
        QTest::newRow("PNG, Turkish") << false << "dev.png" << png
                                      << "dev.png çok büyük bir resim (9000 × 8000 piksel; bir PNG resmi en çok 64 megapiksel olabilir). Logo değiştirilmedi.";
        QTest::newRow("PNG, English") << true << "huge.png" << png
                                      << "huge.png is too large a picture (9000 × 8000 pixels, while a PNG picture may have at most 64 megapixels). The logo was not changed.";
        QTest::newRow("JPEG, Turkish") << false << "dev.jpg" << jpeg
                                       << "dev.jpg çok büyük bir resim (20000 × 15000 piksel; bir JPEG resmi en çok 250 megapiksel olabilir). Logo değiştirilmedi.";
        QTest::newRow("JPEG, English") << true << "huge.JPG" << jpeg
                                       << "huge.JPG is too large a picture (20000 × 15000 pixels, while a JPEG picture may have at most 250 megapixels). The logo was not changed.";
    }
    void picturesBeyondTheLimitAreRefused()
    {
        QFETCH(bool, english);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir pictures;
        writeFile(pictures.filePath(name), bytes);
        const QByteArray logo = encoded(testPicture(20, 10), "BMP");
        data::NewDatabaseOptions options;
        // Picks the language of the new database, and so of the message.
        options.english = english;
        ContractWindow cw(options, withLogo(logo));
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath(name); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QCOMPARE(cw.prompts.shown.size(), 1);
        // The message begins with the file's folder in native separators, so together with the
        // name it gives the full path.
        QCOMPARE(cw.prompts.shown[0].text, QDir::toNativeSeparators(pictures.path() + '/') + expected);
        QCOMPARE(f.DBImage1->image().size(), QSize(20, 10));
        f.close();
        QCOMPARE(storedLogo(cw), logo);
    }

    void logoRemoval()
    {
        ContractWindow cw({}, withLogo(encoded(testPicture(20, 10), "BMP")));
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        QVERIFY(!f.DBImage1->image().isNull());
        // BitBtn2 removes the logo and the picture box goes empty.
        QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
        QVERIFY(f.DBImage1->image().isNull());
        f.close();
        QVERIFY(storedLogo(cw).isEmpty());
        // Removing the logo leaves the rest of the company row, such as its name, as it was.
        QCOMPARE(cw.db.scalar("SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Ege Oto"));
    }

    // Every way of closing stores what was typed, and the next new contract takes the tax rate
    // and currency from it.
    void closingStoresTheChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "box";
        QTest::newRow("Kapat") << "button";
        QTest::newRow("Escape") << "escape";
    }
    void closingStoresTheChanges()
    {
        QFETCH(QString, how);
        ContractWindow cw;
        const bool opened = throughButton<TFormFirma_Bilgisi>(cw, cw.w().BitBtn7, [&](TFormFirma_Bilgisi* f) {
            QCOMPARE(QApplication::focusWidget(), f->DBEdit1); // typing starts in the name
            f->DBEdit1->setFocus();
            testing::typeText(f->DBEdit1, "Güneş Oto Kiralama");
            f->DBEdit8->setFocus();
            f->DBEdit8->selectAll();
            // Typing replaces the selected old tax rate.
            testing::typeText(f->DBEdit8, "18");
            f->DBEdit9->setFocus();
            f->DBEdit9->selectAll();
            testing::typeText(f->DBEdit9, "€"); // still focused and not yet written
            if (how == "box")
                f->close();
            else if (how == "button")
                QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
            else
                QTest::keyClick(f->DBEdit9, Qt::Key_Escape), QTest::keyClick(f, Qt::Key_Escape);
        });
        QVERIFY(opened);
        // The first and only row of the company table.
        const QVariantList row = cw.db.rows("SELECT Firma_Adi, Vergi_Orani, Para_Birimi FROM Firma_Bilgisi").value(0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("Güneş Oto Kiralama"));
        QCOMPARE(row.value(1).toDouble(), 18.0);
        // Escape in a box first restores what it showed; the window's Escape then closes.
        QCOMPARE(row.value(2).toString(), how == "escape" ? QStringLiteral("TL") : QStringLiteral("€"));
        // BitBtn1 starts a new contract, which takes the tax rate and currency from the company
        // row.
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.q().fieldByName("Vergi_Oran").asFloat(), 18.0);
        QCOMPARE(cw.q().fieldByName("Para_Birimi").asString(), how == "escape" ? QStringLiteral("TL") : QStringLiteral("€"));
    }

    // A tax rate that is no number is refused: the window stays open, nothing is lost.
    void refusedTaxRateKeepsTheWindowOpen()
    {
        ContractWindow cw;
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.DBEdit1->setFocus();
        testing::typeText(f.DBEdit1, "Ege Oto");
        f.DBEdit8->setFocus();
        f.DBEdit8->selectAll();
        // A word instead of a number in the tax rate box.
        testing::typeText(f.DBEdit8, "yirmi");
        f.close();
        // Closing is refused: the window stays, a message is shown, the typed name is still in its
        // box and the table keeps its rate of 20.
        QVERIFY(f.isVisible());
        QVERIFY(!cw.prompts.shown.isEmpty());
        QCOMPARE(f.DBEdit1->text(), QStringLiteral("Ege Oto"));
        QCOMPARE(cw.db.scalar("SELECT Vergi_Orani FROM Firma_Bilgisi").toDouble(), 20.0);
        f.DBEdit8->setFocus();
        f.DBEdit8->selectAll();
        // With a number the close goes through, storing both the rate and the name.
        testing::typeText(f.DBEdit8, "8");
        f.close();
        QVERIFY(!f.isVisible());
        QCOMPARE(cw.db.scalar("SELECT Vergi_Orani FROM Firma_Bilgisi").toDouble(), 8.0);
        QCOMPARE(cw.db.scalar("SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Ege Oto"));
    }

    void keyboardMovesThroughTheFields()
    {
        ContractWindow cw;
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        QStringList order;
        // Fifteen widgets in the tab order, and one more press shows it wraps back to the first.
        for (int i = 0; i < 16; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Down the window as it reads, from the name; the buttons last.
        QCOMPARE(order, QStringList({"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "DBMemo1", "DBEdit6",
                                     "DBEdit7", "DBEdit8", "DBEdit9", "DBImage1", "BitBtn1", "BitBtn2", "BitBtn4",
                                     "BitBtn3", "DBEdit1"}));
        // Enter in the address moves on instead of starting a new line; the arrows move too.
        f.DBMemo1->setFocus();
        testing::typeText(f.DBMemo1, "Atatürk Cd. 12");
        // Enter also writes the address into the company query before focus moves on.
        QTest::keyClick(f.DBMemo1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit6);
        QCOMPARE(cw.w().DataModule1.ADOQueryFirma_.fieldByName("Adres").asString(), QStringLiteral("Atatürk Cd. 12"));
        QTest::keyClick(f.DBEdit6, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), f.DBMemo1);
        QTest::keyClick(f.DBMemo1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit6);
        QTest::keyClick(f.DBEdit6, Qt::Key_Return);
        // Enter through the next two boxes lands on the tax rate.
        QTest::keyClick(f.DBEdit7, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit8);
        // Enter on a button moves on too; it never presses it.
        f.BitBtn2->setFocus();
        // BitBtn2 would remove the logo; Enter only moves on to BitBtn4.
        QTest::keyClick(f.BitBtn2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.BitBtn4);
        QVERIFY(f.isVisible());
        f.close();
        // Closing stores the typed address.
        QCOMPARE(cw.db.scalar("SELECT Adres FROM Firma_Bilgisi").toString(), QStringLiteral("Atatürk Cd. 12"));
    }

    // A contract that fails a store check keeps both windows closed, and stays in editing.
    void refusedWhileTheContractCannotBeStored_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("company") << "BitBtn7";
        QTest::newRow("articles") << "BitBtn8";
    }
    void refusedWhileTheContractCannotBeStored()
    {
        QFETCH(QString, button);
        ContractWindow cw;
        // BitBtn1 starts a new contract; the ID number goes into the box with focus, and the
        // renter's name stays empty.
        cw.click(cw.w().BitBtn1);
        testing::typeText(cw.focus(), "12345678901"); // no renter name
        auto* b = cw.w().findChild<QPushButton*>(button);
        QVERIFY(b);
        bool opened = false;
        testing::whenModalShown([&](QDialog*) { opened = true; });
        // The button must first store the contract; the store fails, so no window opens.
        cw.click(b);
        QVERIFY(!opened);
        QCOMPARE(cw.prompts.shown.size(), 1);
        // The one message is the translation of Kiralayan_Eksik.
        QCOMPARE(cw.prompts.shown[0].text, cw.w().Ceviri_Bul("Kiralayan_Eksik"));
        // The contract stays in insert, and nothing is written.
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
        QApplication::processEvents(); // the timer that would have looked for a window
    }

    // A pending contract is stored before the window opens.
    void theContractIsStoredFirst()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // A renter, a driver and a plate, enough to pass the store checks.
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Veli");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 100");
        int storedWhenShown = -1;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde*) {
            // Counted while the articles window is shown, so a count of 1 proves the store came
            // first.
            storedWhenShown = cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt();
        }));
        QCOMPARE(storedWhenShown, 1);
    }

    // An empty company table gets its row from the first change in either window.
    void emptyCompanyTableGetsItsRow_data()
    {
        QTest::addColumn<bool>("articles");
        QTest::newRow("company") << false;
        QTest::newRow("articles") << true;
    }
    void emptyCompanyTableGetsItsRow()
    {
        QFETCH(bool, articles);
        // The company table starts with no row.
        ContractWindow cw({}, "DELETE FROM Firma_Bilgisi");
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Firma_Bilgisi").toInt(), 0);
        if (articles) {
            QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
                testing::typeText(f->DBRichEdit1, "Madde 1");
                f->close();
            }));
        } else {
            QVERIFY(throughButton<TFormFirma_Bilgisi>(cw, cw.w().BitBtn7, [](TFormFirma_Bilgisi* f) {
                f->DBEdit1->setFocus();
                testing::typeText(f->DBEdit1, "Yeni Firma");
                f->close();
            }));
        }
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Firma_Bilgisi").toInt(), 1);
        if (articles) {
            QTextDocument doc;
            // The articles are stored as RTF and read back to the typed text.
            QVERIFY(storedArticles(cw).startsWith("{\\rtf"));
            text::RtfReader::toDocument(storedArticles(cw).toUtf8(), &doc);
            QCOMPARE(doc.toPlainText(), QStringLiteral("Madde 1"));
        } else {
            QCOMPARE(cw.db.scalar("SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Yeni Firma"));
        }
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // Every way of closing stores the articles; Escape closes without throwing the text away.
    void articlesStoredOnEveryClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "box";
        QTest::newRow("Kapat") << "button";
        QTest::newRow("Escape") << "escape";
    }
    void articlesStoredOnEveryClose()
    {
        QFETCH(QString, how);
        ContractWindow cw;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            testing::typeText(f->DBRichEdit1, "Madde 1: Araç temiz teslim edilir.");
            if (how == "box")
                f->close();
            else if (how == "button")
                QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            else
                QTest::keyClick(f->DBRichEdit1, Qt::Key_Escape);
            // Each of the three ways closes the window.
            QVERIFY(!f->isVisible());
        }));
        QTextDocument doc;
        QVERIFY(text::RtfReader::toDocument(storedArticles(cw).toUtf8(), &doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("Madde 1: Araç temiz teslim edilir."));
    }

    // Bold, italic and two fonts survive closing (by the close box) and opening again.
    void articlesKeepTheirFormatting()
    {
        ContractWindow cw;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
            QCOMPARE(QApplication::focusWidget(), f->DBRichEdit1);
            // typeArticles types two articles with bold, italic, a second font and a 13 point
            // centred paragraph, as the two checks after it show.
            typeArticles(f);
            QCOMPARE(runs(*f->DBRichEdit1->document()), kTypedRuns);
            QCOMPARE(sizeAndAlignment(*f->DBRichEdit1->document(), "Araç"), QStringLiteral("13pt centre"));
            f->close();
        }));
        // Closing by the close box stored the articles as RTF.
        QVERIFY(storedArticles(cw).startsWith("{\\rtf1"));
        QStringList reopened;
        bool boldShown = false;
        QString sizeShown;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            reopened = runs(*f->DBRichEdit1->document());
            sizeShown = sizeAndAlignment(*f->DBRichEdit1->document(), "Araç");
            // The bar follows the text under the cursor.
            QTextCursor c = f->DBRichEdit1->document()->find("Kalın");
            // Clearing the selection leaves the cursor at the end of the match, inside the bold
            // word, and the bar must show bold and not italic.
            c.clearSelection();
            f->DBRichEdit1->setTextCursor(c);
            boldShown = f->Kalin->isChecked() && !f->Italik->isChecked();
        }));
        QCOMPARE(reopened, kTypedRuns);
        QCOMPARE(sizeShown, QStringLiteral("13pt centre"));
        QVERIFY(boldShown);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // Another program reads the stored articles with the same formatting.
    void storedArticlesOpenInLibreOffice()
    {
        if (testing::libreOffice().isEmpty())
            SKIP_UNLESS_CI("soffice (Debian package libreoffice-writer-nogui) or unzip is not installed");
        ContractWindow cw;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
            typeArticles(f);
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        }));
        QTemporaryDir tmp;
        // The stored text is written as Latin-1 bytes, which keeps it whole only while every
        // character lies within Latin-1.
        writeFile(tmp.filePath("madde.rtf"), storedArticles(cw).toLatin1());
        // Converted to ODT with LibreOffice; an empty result means the conversion worked.
        const QString failure = testing::convertWithLibreOffice(tmp.filePath("madde.rtf"), "odt", tmp.path(), tmp.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const testing::OdtText odt = testing::readOdt(tmp.filePath("madde.odt"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        // One paragraph for each article.
        QCOMPARE(odt.paragraphs.size(), 2);
        QCOMPARE(odt.textOf(0), QStringLiteral("Madde 1: Kalın Eğik"));
        QCOMPARE(odt.textOf(1), QStringLiteral("Madde 2: Araç temiz teslim edilir."));
        const auto plain = odt.propsOf(0, "Madde 1");
        const auto bold = odt.propsOf(0, "Kalın");
        const auto italic = odt.propsOf(0, "Eğik");
        const auto serif = odt.propsOf(1, "Araç");
        QCOMPARE(bold.value("fo:font-weight"), QStringLiteral("bold"));
        QCOMPARE(italic.value("fo:font-style"), QStringLiteral("italic"));
        // Plain text has no weight or style of its own, or the default normal.
        QVERIFY(plain.value("fo:font-weight", "normal") == "normal" && plain.value("fo:font-style", "normal") == "normal");
        QVERIFY(italic.value("fo:font-weight", "normal") == "normal");
        QCOMPARE(odt.fontOf(plain), QStringLiteral("DejaVu Sans"));
        QCOMPARE(odt.fontOf(bold), QStringLiteral("DejaVu Sans"));
        QCOMPARE(odt.fontOf(serif), QStringLiteral("DejaVu Serif"));
        QCOMPARE(serif.value("fo:font-size"), QStringLiteral("13pt"));
        QCOMPARE(serif.value("fo:text-align"), QStringLiteral("center"));
        // The first paragraph is not centred.
        QVERIFY(plain.value("fo:text-align", "start") != "center");
    }

    // Formatted text pasted from another program keeps its formatting, in whichever form it
    // comes.
    void pastedTextKeepsItsFormatting_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("rich text") << "text/rtf"
                                   << QByteArray("{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}"
                                                 "{\\f1\\froman DejaVu Serif;}}\\f0\\fs24 D\\'fcz {\\b Kal\\'fdn} "
                                                 "{\\i E\\'f0ik} {\\f1 Serif}\\par}");
        QTest::newRow("rich text, other name") << "application/rtf"
                                               << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
                                                             "\\f0 D\\u252?z {\\b Kal\\u305?n} {\\i E\\u287?ik} {\\f1 Serif}}");
        QTest::newRow("HTML") << "text/html"
                              << QStringLiteral("<html><body><p><span style=\"font-family:'DejaVu Sans'\">Düz <b>Kalın</b> "
                                                "<i>Eğik</i> </span><span style=\"font-family:'DejaVu Serif'\">Serif</span>"
                                                "</p></body></html>").toUtf8();
    }
    void pastedTextKeepsItsFormatting()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        ContractWindow cw;
        // The clipboard takes ownership of the mime data.
        auto* mime = new QMimeData;
        mime->setData(type, data);
        // A plain form is offered too, so a paste that took it would lose the formatting the test
        // checks.
        mime->setText(QStringLiteral("Düz Kalın Eğik Serif"));
        QGuiApplication::clipboard()->setMimeData(mime);
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
            // Pasted with Ctrl+V and closed; the second opening then reads the stored result.
            QTest::keyClick(f->DBRichEdit1, Qt::Key_V, Qt::ControlModifier);
            f->close();
        }));
        QStringList reopened;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            reopened = runs(*f->DBRichEdit1->document());
        }));
        QCOMPARE(reopened, QStringList({"Düz: f=DejaVu Sans", "Kalın: b f=DejaVu Sans", "Eğik: i f=DejaVu Sans",
                                        "Serif: f=DejaVu Serif"}));
    }

    // Stored text that is not rich text shows as text; opening and closing the window leaves it
    // as it is stored.
    void unreadableArticlesShowAsText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text") << "Madde 1: Araç temiz teslim edilir.\nMadde 2: Yakıt dolu."
                                    << "Madde 1: Araç temiz teslim edilir.\nMadde 2: Yakıt dolu.";
    }
    void unreadableArticlesShowAsText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        ContractWindow cw;
        {
            // Written straight through the company query and posted.
            db::Query& q = cw.w().DataModule1.ADOQueryFirma_;
            q.edit();
            q.fieldByName("Sozlesme_Maddeleri").setAsString(stored);
            q.post();
        }
        QString text;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            text = f->DBRichEdit1->toPlainText();
            f->close();
        }));
        QCOMPARE(text, shown);
        // Closing does not turn the plain text into RTF.
        QCOMPARE(storedArticles(cw), stored);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // Rich text the reader cannot take whole shows exactly as stored, cannot be changed, says
    // why in the database's language, and closing the window leaves every byte of it.
    void damagedArticlesAreKeptAsStored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("last closing brace missing") << "last brace";
        QTest::newRow("font table left open") << "font table";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("text after the end") << "after end";
    }
    void damagedArticlesAreKeptAsStored()
    {
        QFETCH(QString, damage);
        ContractWindow cw;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
            typeArticles(f);
            f->close();
        }));
        const QString valid = storedArticles(cw);
        QVERIFY(valid.startsWith("{\\rtf1"));
        QString damaged = valid;
        if (damage == "last brace") {
            // Cuts off the last closing brace and anything after it.
            damaged.truncate(damaged.lastIndexOf('}'));
        } else if (damage == "font table") {
            // The font table's closing brace is removed, leaving that group open.
            const int open = damaged.indexOf("{\\fonttbl");
            QVERIFY(open >= 0);
            const int close = closingBrace(damaged, open);
            QVERIFY2(close > open, qPrintable(damaged));
            damaged.remove(close, 1);
        } else if (damage == "cut") {
            // Ends the text just before the second article.
            damaged.truncate(damaged.indexOf("Madde 2"));
        } else {
            // Text added after the brace that closes the document.
            damaged += "\nMadde 3: Sonradan eklenen satır.";
        }
        QVERIFY(damaged != valid);
        {
            db::Query& q = cw.w().DataModule1.ADOQueryFirma_;
            q.edit();
            q.fieldByName("Sozlesme_Maddeleri").setAsString(damaged);
            q.post();
        }
        // Read as a blob so that the exact bytes are compared, not a converted string.
        const QByteArray storedBytes = cw.db.scalar("SELECT CAST(Sozlesme_Maddeleri AS BLOB) FROM Firma_Bilgisi").toByteArray();
        QCOMPARE(storedBytes, damaged.toUtf8());
        // Messages so far are cleared, so the count below holds only those from opening.
        cw.prompts.clear();

        // Something on the clipboard, so a paste would change the text if it were allowed.
        QApplication::clipboard()->setText(QStringLiteral("Yapıştırılan madde"));
        QString shown, afterKeys;
        bool readOnly = false, barOff = false, editing = true;
        int messagesWhenShown = -1;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            // How many messages had been shown when the window appeared.
            messagesWhenShown = int(cw.prompts.shown.size());
            ui::DbRichEdit* e = f->DBRichEdit1;
            shown = e->toPlainText();
            readOnly = e->isReadOnly();
            // The bold and font controls are disabled.
            barOff = !f->Kalin->isEnabled() && !f->Yazi_Tipi->isEnabled();
            e->setFocus();
            e->moveCursor(QTextCursor::End);
            // Typing, a new line, both deletes, paste, select all with cut, bold and centring:
            // none may change the text or start editing.
            testing::typeText(e, "XYZ ğü");
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
            QTest::mouseClick(f->Ortala, Qt::LeftButton);
            afterKeys = e->toPlainText();
            editing = cw.w().DataModule1.ADOQueryFirma_.isEditing();
            // BitBtn1 closes the window.
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            QVERIFY(!f->isVisible());
        }));
        // The editor shows the stored line ends as its own line breaks.
        const QString asLines = QString(damaged).replace("\r\n", "\n");
        QCOMPARE(shown, asLines);
        QVERIFY(readOnly);
        QVERIFY(barOff);
        QCOMPARE(afterKeys, asLines);
        QVERIFY(!editing);
        // The message came before the window, in the database's own words.
        QCOMPARE(messagesWhenShown, 1);
        const QString expected =
            cw.db.scalar("SELECT Language FROM Language_Tbl WHERE Degisken='Maddeler_Okunamadi'").toString();
        // The translation exists in the database.
        QVERIFY(!expected.isEmpty());
        // That message, once, and nothing else.
        QCOMPARE(cw.prompts.texts(), QStringList{expected});
        // The bytes are untouched, and the column still holds text, not a blob.
        QCOMPARE(cw.db.scalar("SELECT CAST(Sozlesme_Maddeleri AS BLOB) FROM Firma_Bilgisi").toByteArray(), storedBytes);
        QCOMPARE(cw.db.scalar("SELECT typeof(Sozlesme_Maddeleri) FROM Firma_Bilgisi").toString(), QStringLiteral("text"));
    }

    // Articles that read whole stay editable: typed text is stored with what was there.
    void readableArticlesStillEdit()
    {
        ContractWindow cw;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [](TFormSozlesme_Madde* f) {
            typeArticles(f);
            f->close();
        }));
        const QString valid = storedArticles(cw);
        bool readOnly = true, barOn = false;
        QVERIFY(throughButton<TFormSozlesme_Madde>(cw, cw.w().BitBtn8, [&](TFormSozlesme_Madde* f) {
            readOnly = f->DBRichEdit1->isReadOnly();
            barOn = f->Kalin->isEnabled() && f->Yazi_Tipi->isEnabled();
            // Articles read whole give no read warning.
            QCOMPARE(f->DBRichEdit1->readWarning(), QString());
            f->DBRichEdit1->moveCursor(QTextCursor::End);
            QTest::keyClick(f->DBRichEdit1, Qt::Key_Return);
            testing::typeText(f->DBRichEdit1, "Madde 3: Yakıt dolu teslim edilir.");
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        }));
        QVERIFY(!readOnly);
        QVERIFY(barOn);
        QVERIFY(cw.prompts.shown.isEmpty());
        QVERIFY(storedArticles(cw) != valid);
        QTextDocument doc;
        QString warning;
        // The third argument receives the reader's warning, empty here.
        QVERIFY(text::RtfReader::toDocument(storedArticles(cw).toUtf8(), &doc, &warning));
        QCOMPARE(warning, QString());
        QCOMPARE(doc.toPlainText(), QStringLiteral("Madde 1: Kalın Eğik\nMadde 2: Araç temiz teslim edilir.\n"
                                                   "Madde 3: Yakıt dolu teslim edilir."));
        // The first four runs are still those typed before.
        QCOMPARE(runs(doc).mid(0, 4), kTypedRuns);
    }

    void backupOnRequest()
    {
        ContractWindow cw;
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        f.DBEdit1->setFocus();
        testing::typeText(f.DBEdit1, "Yedekli Oto");
        // BitBtn4 backs up the database while the window is open and the new name is still in its
        // box.
        QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
        // The copy goes to the Yedek folder beside the database, with a date in its name.
        const QString copy = QDir(cw.db.folder()).filePath("Yedek/OtoFilo_Sozlesme-2026-05-01.mdb");
        // One information message giving the copy's path.
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Information);
        QVERIFY2(cw.prompts.shown[0].text.contains(QDir::toNativeSeparators(copy)), qPrintable(cw.prompts.shown[0].text));
        // SQLite's integrity check of the copy must report ok.
        QCOMPARE(testing::scalarIn(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        // The copy holds what the window showed when the button was pressed.
        QCOMPARE(testing::scalarIn(copy, "SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Yedekli Oto"));
        // The window stays open after the backup.
        QVERIFY(f.isVisible());
    }

    void backupThatCannotBeWrittenSaysWhy()
    {
        ContractWindow cw;
        // A file where the backup folder should be (start-up made the folder for its daily copy):
        // the folder cannot be made.
        QVERIFY(QDir(QDir(cw.db.folder()).filePath("Yedek")).removeRecursively());
        writeFile(QDir(cw.db.folder()).filePath("Yedek"), "not a folder");
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        // The backup fails: one warning that begins with "Yedek alınamadı." and names the folder.
        QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Warning);
        QVERIFY2(cw.prompts.shown[0].text.startsWith("Yedek alınamadı.") && cw.prompts.shown[0].text.contains("Yedek"),
                 qPrintable(cw.prompts.shown[0].text));
        QVERIFY(f.isVisible());
        // The window still works: a name typed after the failure is stored on close.
        f.DBEdit1->setFocus();
        testing::typeText(f.DBEdit1, "Devam");
        f.close();
        QCOMPARE(cw.db.scalar("SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Devam"));
    }
};

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
