// Reading pictures of any size: large ones decoded at the size they are wanted in, the limits
// of each kind, and a camera-sized stored logo still on the page.
#include "ReportTestUtil.h"
#include "support/Pictures.h"

#include "report/DataSet.h"
#include "report/Document.h"
#include "picture/Picture.h"
#include "report/Template.h"

#include <QtTest>

using namespace report;
using namespace picture;
using namespace reporttest;

// Feeds readPicture pictures built by the testing helpers and checks four things: the decoded
// size, the pattern after reduction, the refusal of pictures past their kind's pixel limit, and a
// whole stored bitmap reaching the page through prepare.
class TestReportPictures : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the picture bytes, the largest side wanted and the size expected. The longer
    // side is brought to maxSide and the other side follows the ratio: 2999 × 1001 at 257 gives
    // 1001 × 257 / 2999 ≈ 85.8, which is expected as 85. A portrait 1000 × 3000 at 300 gives 100 ×
    // 300. A picture already within the limit is not enlarged, and a maxSide of 0 keeps the full
    // size.
    void largePicturesAreReadSmall_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("expected");
        const QSize wide(3000, 2000);
        QTest::newRow("24-bit bitmap") << testing::quarterBitmap(wide, 24) << 300 << QSize(300, 200);
        QTest::newRow("32-bit bitmap") << testing::quarterBitmap(wide, 32) << 300 << QSize(300, 200);
        QTest::newRow("8-bit bitmap") << testing::quarterBitmap(wide, 8) << 300 << QSize(300, 200);
        QTest::newRow("top-down bitmap") << testing::quarterBitmap(wide, 24, true) << 300 << QSize(300, 200);
        QTest::newRow("odd sizes") << testing::quarterBitmap(QSize(2999, 1001), 24) << 257 << QSize(257, 85);
        QTest::newRow("portrait bitmap") << testing::quarterBitmap(QSize(1000, 3000), 24) << 300 << QSize(100, 300);
        QTest::newRow("JPEG") << testing::encoded(testing::quarters(wide), "JPEG") << 300 << QSize(300, 200);
        QTest::newRow("PNG") << testing::encoded(testing::quarters(wide), "PNG") << 300 << QSize(300, 200);
        QTest::newRow("small bitmap as it is") << testing::quarterBitmap(QSize(200, 100), 24) << 300 << QSize(200, 100);
        QTest::newRow("no limit asked") << testing::quarterBitmap(wide, 24) << 0 << wide;
    }

    void largePicturesAreReadSmall()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxSide);
        QFETCH(QSize, expected);
        const DecodedPicture p = readPicture(bytes, maxSide);
        QVERIFY2(p.problem == DecodedPicture::None, qPrintable(p.error()));
        QCOMPARE(p.image.size(), expected);
        // scaled() must be true exactly when the image differs from p.size, the picture's own
        // size, so the 200 × 100 row and the no-limit row expect false.
        QCOMPARE(p.scaled(), expected != p.size);
        // quartersProblem returns an empty string when it finds no fault in the decoded picture;
        // otherwise its text becomes the failure message.
        const QString problem = testing::quartersProblem(p.image);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A 1-bit bitmap of 4000 × 400 read at 400 becomes 400 × 40. The points at x 50 and x 350 must
    // show exactly the colours of quarterColours() entries 0 and 1.
    void oneBitBitmapsKeepTheirPalette()
    {
        const DecodedPicture p = readPicture(testing::quarterBitmap(QSize(4000, 400), 1), 400);
        QCOMPARE(p.image.size(), QSize(400, 40));
        QCOMPARE(p.image.pixelColor(50, 20), testing::quarterColours()[0]);
        QCOMPARE(p.image.pixelColor(350, 20), testing::quarterColours()[1]);
    }

    // Each kind has one limit, and the refusal names it.
    void picturesBeyondTheirLimitAreNotDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("error");
        // 9000 × 8000 is 72 000 000 pixels, past the 64 megapixels a PNG may have. 20000 × 15000
        // is 300 000 000, past the 250 megapixels for a JPEG. Each row also names the constant
        // that p.limit must hold.
        QTest::newRow("PNG") << testing::pngClaiming(QSize(9000, 8000)) << MaxWholePicturePixels
                             << "picture too large (9000 × 8000 pixels; a PNG picture may have at most 64 megapixels)";
        QTest::newRow("JPEG") << testing::jpegClaiming(QSize(20000, 15000)) << MaxPicturePixels
                              << "picture too large (20000 × 15000 pixels; a JPEG picture may have at most 250 megapixels)";
    }

    void picturesBeyondTheirLimitAreNotDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QString, error);
        // A reduced size of 1600 is asked for, yet the refusal still comes and no image is made,
        // so the limit is judged by the full size the message quotes.
        const DecodedPicture p = readPicture(bytes, 1600);
        QCOMPARE(p.problem, DecodedPicture::TooLarge);
        QCOMPARE(p.limit, limit);
        QCOMPARE(p.error(), error);
        QVERIFY(p.image.isNull());
    }

    // A logo stored whole from a camera by an older version: a 32-bit bitmap of 67 megapixels,
    // more than Qt allocates for one picture, still prints, read at print size.
    void cameraSizedStoredBitmapStillPrints()
    {
        // 8200 × 8200 is 67 240 000 pixels; at 4 bytes each that is 268 960 000 bytes, past the
        // 268 435 456 bytes of 256 MiB checked below.
        const QSize size(8200, 8200);
        TableDataSet firm(QStringLiteral("Firma_Bilgisi"), {QStringLiteral("Logo")});
        {
            const QByteArray bmp = testing::quarterBitmap(size, 32);
            QVERIFY(bmp.size() > 256 * 1024 * 1024);
            firm.addRow({bmp});
        }
        const Document doc = prepare(
            Template::loadFromData(reportXml(
                R"(<band type="title" height="30"><picture x="0" y="0" width="36" height="19" field="[Firma_Bilgisi.Logo]"/></band>)")),
            {&firm});
        QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
        const QImage& img = doc.items(0)[0].picture;
        QVERIFY(!img.isNull());
        // 72 / 25.4 × 600 + 2 ≈ 1702.8, so the longer side may be at most 1702 pixels: twice the
        // 36 mm box width at 600 pixels per inch, plus 2 for rounding. On failure the message
        // shows the width.
        QVERIFY2(qMax(img.width(), img.height()) <= 2 * 36 / 25.4 * 600 + 2, qPrintable(QString::number(img.width())));
        const QString problem = testing::quartersProblem(img);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// QTEST_MAIN supplies main, creating the application object and running each private slot in turn
// with its _data rows.
QTEST_MAIN(TestReportPictures)
#include "tst_report_pictures.moc"
