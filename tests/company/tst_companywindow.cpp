// The company details window built from the program's context alone, over a fresh database: no
// contract window is made. The clerk types the details with the keyboard and loads a logo; the
// database file is read afterwards.
#include "support/Pictures.h"
#include "support/WindowContext.h"

#include "company/Firma_Bilgileri.h"
#include "controls/DbEdit.h"
#include "controls/DbImage.h"
#include "controls/DbMemo.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using testing::WindowContext;

namespace {

void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestCompanyWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Typed with the keyboard, stored when the window closes.
    void typedDetailsAreStoredOnClose()
    {
        WindowContext wc;
        TFormFirma_Bilgisi f(wc.context);
        showActive(f);
        QVERIFY(!f.windowTitle().contains('_')); // translated through the context
        f.DBEdit1->setFocus();
        testing::typeText(f.DBEdit1, "Ege Oto Kiralama");
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit2);
        testing::typeText(f.DBEdit2, "0252 614 00 00");
        QTest::keyClick(f.DBEdit2, Qt::Key_Tab);
        f.DBEdit8->setFocus();
        testing::typeText(f.DBEdit8, "18");
        QTest::keyClick(f.DBEdit8, Qt::Key_Tab);
        QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        const QList<QVariantList> rows = wc.db.rows("SELECT Firma_Adi, Telefon, Vergi_Orani FROM Firma_Bilgisi");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("Ege Oto Kiralama"));
        QCOMPARE(rows[0][1].toString(), QStringLiteral("0252 614 00 00"));
        QCOMPARE(rows[0][2].toDouble(), 18.0);
        QVERIFY(wc.prompts.shown.isEmpty());
    }

    // The window opens in the company's name, never on a button: a name typed at once goes
    // into its box (it opened the logo's file dialog before). Tab goes down the window.
    void opensInItsFirstBox()
    {
        WindowContext wc;
        TFormFirma_Bilgisi f(wc.context);
        bool dialogOpened = false;
        f.OpenPictureDialog1 = [&](QWidget*) {
            dialogOpened = true;
            return QString();
        };
        showActive(f);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit1);
        QVERIFY(!f.LabelEksik->isVisible()); // opened by the clerk: nothing to explain
        testing::typeToFocus("Ege Oto");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialogOpened);
        QCOMPARE(f.DBEdit1->text(), QStringLiteral("Ege Oto"));
        const QList<QWidget*> order {f.DBEdit2, f.DBEdit3, f.DBEdit4,   f.DBEdit5, f.DBMemo1, f.DBEdit6, f.DBEdit7,
                                    f.DBEdit8, f.DBEdit9, f.DBImage1, f.BitBtn1, f.BitBtn2, f.BitBtn4, f.BitBtn3};
        QCOMPARE(QApplication::focusWidget(), order.first());
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    // Every box shows where the typing goes: its look with the focus differs from its look
    // without.
    void everyBoxDrawsItsFocus()
    {
        WindowContext wc;
        TFormFirma_Bilgisi f(wc.context);
        showActive(f);
        for (QWidget* box : QList<QWidget*> {f.DBEdit1, f.DBEdit2, f.DBEdit3, f.DBEdit4, f.DBEdit5, f.DBMemo1, f.DBEdit6,
                                             f.DBEdit7, f.DBEdit8, f.DBEdit9, f.DBImage1}) {
            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            const QImage focused = box->grab().toImage();
            f.BitBtn3->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!box->hasFocus());
            const QImage unfocused = box->grab().toImage();
            // The frame, not the text: compare the outer two pixels all round.
            int differing = 0;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x) {
                    const bool edge = x < 2 || y < 2 || x >= focused.width() - 2 || y >= focused.height() - 2;
                    differing += edge && focused.pixel(x, y) != unfocused.pixel(x, y);
                }
            QVERIFY2(differing > focused.width(), qPrintable(box->objectName() + " draws no focus frame"));
        }
    }

    // Opened by itself at a new database's first start: a line at the top says why.
    void saysWhyWhenDetailsAreMissing()
    {
        WindowContext wc;
        QVERIFY(TFormFirma_Bilgisi::detailsMissing(wc.context));
        TFormFirma_Bilgisi f(wc.context);
        f.explainMissingDetails();
        showActive(f);
        QVERIFY(f.LabelEksik->isVisible());
        QVERIFY2(f.LabelEksik->text().contains("KDV oranı"), qPrintable(f.LabelEksik->text()));
        QCOMPARE(QApplication::focusWidget(), f.DBEdit1);
        QVERIFY(f.LabelEksik->geometry().bottom() < f.DBEdit1->geometry().top());
    }

    // A JPEG is kept as a bitmap file; one cut short is refused with a message and the logo
    // stays as it was.
    void logoFromAPictureFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        const QByteArray jpeg = testing::encoded(testing::quarters(QSize(80, 40)), "JPEG");
        QTest::newRow("jpeg") << jpeg << true;
        QTest::newRow("jpeg cut short") << jpeg.left(jpeg.size() / 2) << false;
    }
    void logoFromAPictureFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QTemporaryDir pictures;
        const QString file = pictures.filePath("logo.jpg");
        writeFile(file, bytes);
        WindowContext wc;
        TFormFirma_Bilgisi f(wc.context);
        showActive(f);
        f.OpenPictureDialog1 = [&](QWidget*) { return file; };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QCOMPARE(wc.prompts.shown.size(), taken ? 0 : 1);
        f.close();
        const QByteArray logo = wc.db.scalar("SELECT Logo FROM Firma_Bilgisi").toByteArray();
        if (taken) {
            QVERIFY(logo.startsWith("BM"));
            const QImage back = QImage::fromData(logo, "BMP");
            const QString problem = testing::quartersProblem(back);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY(logo.isEmpty());
            QVERIFY(wc.prompts.shown[0].text.contains("logo.jpg"));
        }
    }
};

QTEST_MAIN(TestCompanyWindow)
#include "tst_companywindow.moc"
