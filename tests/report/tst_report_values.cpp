// Values on paper in the report's language: day counts and rates with their words and signs,
// page numbers, and the formats a template may name.
#include "ReportTestUtil.h"

#include "report/DataSet.h"
#include "report/Document.h"
#include "report/Template.h"
#include "report/TextFill.h"

#include <QtTest>

using namespace report;
using namespace reporttest;

// Checks how report values are printed per locale: each format case runs under Turkish and
// English, page numbers go through the locale's digits, and an unknown format name draws a
// warning.
class TestReportValues : public QObject {
    Q_OBJECT

private slots:
    // Builds one row per case and locale, so every case is checked twice: the table's 25 cases
    // give 50 rows.
    void formattedValues_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        struct Case {
            const char* name;
            const char* format;
            QVariant value;
            const char* turkish;
            const char* english;
        };
        // The same pattern prints with each locale's own separators, e.g. "#.0,0" on 1234.5 gives
        // "1.234,50" in Turkish and "1,234.50" in English, so the dots and commas of a format are
        // not the printed signs. Text that reads as a number is formatted like one, other text is
        // printed as it stands, and an empty value prints nothing. "#.0,0##" keeps two decimals
        // and allows up to two more: 100 gives "100,00", 100/3 stops at "33,3333".
        const Case cases[] = {
            {"one day", "days", QVariant(qint64(1)), "1 gün", "1 day"},
            {"three days", "days", QVariant(qint64(3)), "3 gün", "3 days"},
            {"no days", "days", QVariant(qint64(0)), "0 gün", "0 days"},
            {"half days", "days", QVariant(2.5), "2,5 gün", "2.5 days"},
            {"one day as a double", "days", QVariant(1.0), "1 gün", "1 day"},
            {"a year of days", "days", QVariant(qint64(1000)), "1000 gün", "1000 days"},
            {"days typed as text", "days", QVariant(QStringLiteral("7")), "7 gün", "7 days"},
            {"days, not a number", "days", QVariant(QStringLiteral("bir hafta")), "bir hafta", "bir hafta"},
            {"days, empty", "days", QVariant(), "", ""},
            {"rate", "percent", QVariant(20.0), "%20", "20%"},
            {"rate with decimals", "percent", QVariant(18.5), "%18,5", "18.5%"},
            {"rate as an integer", "percent", QVariant(qint64(8)), "%8", "8%"},
            {"rate nought", "percent", QVariant(0.0), "%0", "0%"},
            {"rate typed as text", "percent", QVariant(QStringLiteral("20")), "%20", "20%"},
            {"rate, empty", "percent", QVariant(), "", ""},
            {"money", "#.0,0", QVariant(1234.5), "1.234,50", "1,234.50"},
            // Half a kurus goes up, also where the double lies a hair below the half.
            {"money, a half", "#.0,0", QVariant(0.285), ",29", ".29"},
            {"money, a negative half", "#.0,0", QVariant(-1.005), "-1,01", "-1.01"},
            {"unit price, whole kurus", "#.0,0##", QVariant(277.78), "277,78", "277.78"},
            {"unit price, three decimals", "#.0,0##", QVariant(277.777), "277,777", "277.777"},
            {"unit price, four decimals", "#.0,0##", QVariant(1234.5678), "1.234,5678", "1,234.5678"},
            {"unit price, beyond four", "#.0,0##", QVariant(100.0 / 3), "33,3333", "33.3333"},
            {"unit price, round", "#.0,0##", QVariant(100.0), "100,00", "100.00"},
            {"date", "date", QVariant(QDate(2026, 5, 1)), "01.05.2026", "05/01/2026"},
            {"plain number", "", QVariant(12.5), "12,5", "12.5"},
        };
        // QString::fromUtf8 because the expected texts hold non-ASCII letters, such as the ü of
        // "gün".
        for (const Case& c : cases) {
            QTest::addRow("%s, Turkish", c.name) << tr << c.format << c.value << QString::fromUtf8(c.turkish);
            QTest::addRow("%s, English", c.name) << en << c.format << c.value << QString::fromUtf8(c.english);
        }
    }

    // Through a template, as a layout names the format: read without complaint, printed in the
    // report's locale.
    void formattedValues()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        TableDataSet s(QStringLiteral("S"), {QStringLiteral("V")});
        s.addRow({value});
        // With no format the attribute is left out altogether, so the "plain number" case tests a
        // text without a format, not one with an empty format.
        const QByteArray attr = format.isEmpty() ? QByteArray() : " format=\"" + format.toUtf8() + "\"";
        const Template t = Template::loadFromData(reportXml(
            "<band type=\"title\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"6\"" + attr + ">&lt;[S.V]&gt;</text></band>"));
        // Every format named in the table must load without a warning;
        // unknownFormatsAreStillReported checks the opposite case.
        QVERIFY2(t.warnings().isEmpty(), qPrintable(t.warnings().join('\n')));
        PrepareOptions options;
        options.locale = locale;
        const Document doc = prepare(t, {&s}, options);
        // The title band must give exactly one text on the first page, the bracketed value.
        QCOMPARE(doc.pageTexts(0), QStringList{QLatin1Char('<') + expected + QLatin1Char('>')});
        // Saved and read again, the format stays.
        QCOMPARE(Template::loadFromData(t.toXml()), t);
    }

    void pageNumbersFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        // Turkish and English both use Latin digits, so only the Arabic row can tell numbers
        // formatted through the locale from plain ones.
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey) << QStringList{"1 / 2", "2 / 2"};
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringList{"1 / 2", "2 / 2"};
        // A locale with digits of its own shows that the numbers go through it.
        QTest::newRow("Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt)
                                       << QStringList{QStringLiteral("١ / ٢"), QStringLiteral("٢ / ٢")};
    }

    void pageNumbersFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        TableDataSet rows(QStringLiteral("R"), {QStringLiteral("N")});
        // Forty detail rows of height 10 are expected to fill exactly two pages, checked below, so
        // [Page] and [Pages] differ on the first page ("1 / 2").
        for (int i = 0; i < 40; ++i)
            rows.addRow({QStringLiteral("row")});
        PrepareOptions options;
        options.locale = locale;
        const Document doc = prepare(
            Template::loadFromData(reportXml(
                R"(<band type="pagefooter" height="8"><text x="0" y="0" width="60" height="6">[Page] / [Pages]</text></band>)"
                R"(<band type="detail" height="10" dataset="R"><text x="0" y="0" width="60" height="6">[R.N]</text></band>)")),
            {&rows}, options);
        QCOMPARE(doc.pageCount(), 2);
        // Uses contains rather than equality, since each page also carries the detail rows' texts.
        for (int p = 0; p < 2; ++p)
            QVERIFY2(doc.pageTexts(p).contains(expected[p]), qPrintable(doc.pageTexts(p).join('|')));
    }

    // A format name outside the known ones still loads, but must yield exactly one warning, and
    // that warning must name it.
    void unknownFormatsAreStillReported()
    {
        const Template t = Template::loadFromData(
            reportXml(R"(<band type="title" height="10"><text x="0" y="0" width="60" height="6" format="weeks">[S.V]</text></band>)"));
        QCOMPARE(t.warnings().size(), 1);
        QVERIFY2(t.warnings()[0].contains("weeks"), qPrintable(t.warnings()[0]));
    }
};

QTEST_MAIN(TestReportValues)
#include "tst_report_values.moc"
