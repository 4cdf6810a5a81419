// Stored text is shown as typed: a driver's name holding "<img src=...>" or "<b>" in a real
// message box, a question, the planner's and the report designer's tooltips.
#include "controls/Planner.h"
#include "controls/Prompt.h"
#include "report/DesignerView.h"
#include "report/Template.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <functional>

namespace {

// What a reader sees of a text Qt shows with automatic format detection (tooltips).
QString seenAs(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Text that Qt's heuristic takes for rich text is rendered as HTML and flattened, so
    // "<b>Ayşe</b> Yılmaz" reads "Ayşe Yılmaz" and fails a contains check for the stored markup; a
    // tooltip passes only if its markup was escaped.
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// What answerRealBox recorded: whether a box appeared, its main label's text and format, and its
// size. The format starts at AutoText, so a box lacking that label never passes a PlainText check.
struct SeenBox {
    bool found = false;
    QString labelText;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
};

// Runs `show` (which opens a real modal box), looks at the box once it is up and presses the
// button captioned `button` on it.
SeenBox answerRealBox(const std::function<void()>& show, const QString& button)
{
    // The timer lambda captures these locals by reference. It can run only while show() spins the
    // box's event loop, because poll is destroyed when this function returns.
    SeenBox seen;
    QTimer poll;
    int tries = 0;
    // Polling every 10 ms is needed because the modal box exists only after show() has entered its
    // own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // After 500 empty ticks, about five seconds, any other modal widget is closed. This
            // lets show() return and the test fail on found instead of hanging.
            if (++tries > 500) // never shown as a box: do not hang the run
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
            return;
        }
        // Stopping first keeps a later tick from inspecting the box again while the click is
        // closing it.
        poll.stop();
        seen.found = true;
        // qt_msgbox_label is the object name QMessageBox gives its main text label. Without it,
        // labelText stays empty and format stays AutoText.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.format = label->textFormat();
        }
        // The size is read before any button is pressed, so it is the size of the box as laid out
        // around the text.
        seen.size = box->size();
        // Buttons are matched by exact caption, so "OK" and "Yes" rely on untranslated texts. With
        // no match, the box is closed without an answer.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        box->close();
    });
    // The timer starts before show() because show() does not return until the box is dismissed.
    poll.start(10);
    show();
    return seen;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT

private slots:
    // Each row is something a rich-text renderer would interpret: a huge picture from a local
    // path, bold, a table, entities that would decode to other characters, and a link.
    void storedTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("picture") << QStringLiteral("<img src=\"/etc/x.png\" width=\"32767\" height=\"32767\">");
        QTest::newRow("bold") << QStringLiteral("<b>Ayşe</b> Yılmaz");
        QTest::newRow("table") << QStringLiteral("<table><tr><td>Ali</td></tr></table>");
        QTest::newRow("entity") << QStringLiteral("Ali &lt;Veli&gt; &amp; Can");
        QTest::newRow("link") << QStringLiteral("<a href=\"http://x.test\">Şule</a>");
    }

    // Every test reuses these rows through forwarding _data slots like this one.
    void theMessageBoxShowsTheTextAsTyped_data() { storedTexts_data(); }
    void theMessageBoxShowsTheTextAsTyped()
    {
        QFETCH(QString, stored);
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QString text = stored + QStringLiteral(": the driving licence has expired.");
        const SeenBox seen = answerRealBox(
            [&] { ui::messageBoxPrompts().message(&owner, QStringLiteral("MOTAVEK"), text, ui::Icon::Warning); },
            QStringLiteral("OK"));
        QVERIFY(seen.found);
        // PlainText proves the label cannot interpret the markup. The exact text comparison proves
        // nothing was escaped or altered on the way.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.labelText, text);
        // A picture 32,767 pixels wide would stretch the box off every screen.
        QVERIFY2(seen.size.width() < 1200 && seen.size.height() < 800,
                 qPrintable(QStringLiteral("%1 × %2").arg(seen.size.width()).arg(seen.size.height())));
    }

    void theQuestionShowsTheTextAsTypedAndIsAnswered_data() { storedTexts_data(); }
    void theQuestionShowsTheTextAsTypedAndIsAnswered()
    {
        QFETCH(QString, stored);
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QString text = QStringLiteral("The car is rented to %1 on those days. Store anyway?").arg(stored);
        // Starts at Closed, so Yes can only come from the click on the Yes button.
        ui::Answer answer = ui::Answer::Closed;
        const SeenBox seen = answerRealBox(
            [&] { answer = ui::messageBoxPrompts().question(&owner, QStringLiteral("MOTAVEK"), text); },
            QStringLiteral("Yes"));
        QVERIFY(seen.found);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.labelText, text);
        QVERIFY(seen.size.width() < 1200 && seen.size.height() < 800);
        QCOMPARE(answer, ui::Answer::Yes);
    }

    void thePlannersTooltipShowsTheDriverAsTyped_data() { storedTexts_data(); }
    void thePlannersTooltipShowsTheDriverAsTyped()
    {
        QFETCH(QString, stored);
        ui::Planner planner;
        planner.setPeriod(QDate(2026, 5, 10), 16);
        planner.setResourceName(QStringLiteral("48 AA 100"));
        ui::PlannerItem item;
        item.key = 7;
        // The item runs from 10 to 25 May, sixteen days counting both ends, starting on the
        // period's first day.
        item.start = QDate(2026, 5, 10);
        item.end = QDate(2026, 5, 25);
        item.subject = QStringLiteral("Kirada");
        item.notes = stored;
        planner.setItems({item});
        planner.resize(900, 120);
        planner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&planner));
        // Somewhere over the bar, which spans the whole period.
        QString tip;
        // Moves down the vertical middle in 5-pixel steps, sending a tooltip event at each point,
        // and stops at the first point where a tooltip becomes visible.
        for (int y = 5; y < planner.height() && tip.isEmpty(); y += 5) {
            const QPoint at(planner.width() / 2, y);
            QHelpEvent help(QEvent::ToolTip, at, planner.mapToGlobal(at));
            QApplication::sendEvent(&planner, &help);
            if (QToolTip::isVisible())
                tip = QToolTip::text();
        }
        QVERIFY2(!tip.isEmpty(), "no tooltip over the bar");
        // Checking what a reader sees lets the planner either escape the name or show it as plain
        // text. Either way, the stored characters must come through unchanged.
        QVERIFY2(seenAs(tip).contains(stored), qPrintable(seenAs(tip)));
        QVERIFY2(seenAs(tip).contains(QStringLiteral("Kirada")), qPrintable(seenAs(tip)));
        QToolTip::hideText();
    }

    // An object's name comes from the template file; it heads the object's tooltip.
    void theDesignersTooltipShowsTheNameAsWritten_data() { storedTexts_data(); }
    void theDesignersTooltipShowsTheNameAsWritten()
    {
        QFETCH(QString, stored);
        // The name is HTML-escaped into the attribute so the XML stays well formed. The checks
        // below confirm that loading returns exactly the stored string before the view is tested.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\"><page paper=\"A4\"/>"
                               "<band type=\"title\" height=\"40\"><text name=\""
                               + stored.toHtmlEscaped().toUtf8()
                               + "\" x=\"10\" y=\"10\" width=\"80\" height=\"10\">Ad</text></band></report>";
        report::Template tmpl = report::Template::loadFromData(xml);
        QCOMPARE(tmpl.bands().size(), 1);
        QCOMPARE(tmpl.bands()[0].objects.size(), 1);
        QCOMPARE(tmpl.bands()[0].objects[0].name, stored);
        report::DesignerView view;
        view.resize(900, 700);
        view.setTemplate(&tmpl);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The object's centre is mapped from template to viewport coordinates. The help event then
        // goes to the viewport, the widget under that point.
        const QPoint at = view.toViewport(view.objectRect(tmpl.bands()[0].objects[0].id).center()).toPoint();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        const QString seen = seenAs(QToolTip::text());
        // Uses startsWith because the name heads the tooltip, and other text may follow it.
        QVERIFY2(seen.startsWith(stored), qPrintable(seen));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
