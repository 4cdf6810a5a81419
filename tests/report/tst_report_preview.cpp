// The preview window: page keys, zoom, sharp pages on scaled screens, print and export through
// replaceable dialogs, opening and saving templates, closing back to the caller.
#include "ReportTestUtil.h"

#include "report/DataSet.h"
#include "report/PageView.h"
#include "report/PreviewWindow.h"
#include "support/TestSupport.h"
#include "support/VisibleTexts.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace reporttest;

// Drives a PreviewWindow over a 100-row data set, with its dialogs replaced by callbacks and
// scripted prompts. It checks paging, zoom, drawing at the screen's pixel ratio, export, printing,
// template files, closing, find, and captions in either language.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keysMoveBetweenPages_data();
    void keysMoveBetweenPages();
    void zoomFitsStepsAndFollowsCtrlWheel();
    void pagesArePaintedAtTheScreensPixelRatio();
    void exportsGoThroughTheFileChooser_data();
    void exportsGoThroughTheFileChooser();
    void failedExportsAreShown();
    void printingGoesThroughThePrinterSetup();
    void openingAnotherTemplate();
    void aBrokenTemplateIsShownAndTheOldOneKept();
    void savingWritesTheTemplate();
    void closingReturnsToTheCaller();
    void findShowsTheNextPageWithTheText_data();
    void findShowsTheNextPageWithTheText();
    void findLooksAtTheLinesEachPageShows();
    void zoomReadsAsTheLanguageWritesIt_data();
    void zoomReadsAsTheLanguageWritesIt();
    void captionsAndMessagesInTheOfficesLanguage_data();
    void captionsAndMessagesInTheOfficesLanguage();
    void findAsksInTheOfficesLanguage();

private:
    // Rebuilt by init before every test, so each window sees the same 100 rows.
    std::unique_ptr<TableDataSet> m_rows;
    Template m_template;
    // Made once for the whole test object, so files written here stay until the run ends; the
    // template's file name points into it.
    QTemporaryDir m_dir;
};

namespace {

// Stands in for the file dialog: answers are handed out in order, and each call's suggested name
// and saving flag are kept for later checks.
struct Chooser {
    QStringList answers; // next file names; empty answers cancel
    struct Call {
        QString suggested;
        bool forSaving;
    };
    QList<Call> calls;
    // The returned function captures this, so the Chooser must outlive every use of it by the
    // window.
    PreviewWindow::FileChooser function()
    {
        return [this](QWidget*, const QString&, const QString& suggested, const QString&, bool forSaving) {
            calls.append({suggested, forSaving});
            // Once the answers run out, every further call also cancels.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Finds an action by its object name; a missing action stops the whole run through qFatal instead
// of failing only one test.
QAction* action(PreviewWindow& w, const QString& name)
{
    auto* a = w.findChild<QAction*>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}

} // namespace

// Runs before each test, giving every test a fresh data set and template.
void TestReportPreview::init()
{
    m_rows = std::make_unique<TableDataSet>(QStringLiteral("D"), QStringList{QStringLiteral("N")});
    for (int i = 1; i <= 100; ++i)
        m_rows->addRow({qint64(i)});
    // 100 rows of 12 mm on A5 (190 mm of room): 15 a page, 7 pages.
    m_template = Template::loadFromData(reportXml(R"(<band type="detail" height="12" dataset="D">
        <text x="0" y="0" width="60" height="12" size="14">Row [D.N] page [Page]</text></band>)",
                                                  R"(<page paper="A5"/>)"));
    // The name Sozlesme1.frf is what the window title shows and what export suggestions such as
    // Sozlesme1.pdf and Sozlesme1.jpg are built from.
    m_template.setFileName(m_dir.filePath(QStringLiteral("Sozlesme1.frf")));
}

// Pages are counted from 0, so End lands on 6 of the 7 pages. PageUp on the first page and
// PageDown past the last leave the page where it is.
void TestReportPreview::keysMoveBetweenPages_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("page");
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 1;
    QTest::newRow("page down twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 2;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 6;
    QTest::newRow("end, page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 5;
    QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("page up on the first") << QList<int>{Qt::Key_PageUp} << 0;
    QTest::newRow("page down past the last") << QList<int>{Qt::Key_End, Qt::Key_PageDown} << 6;
}

void TestReportPreview::keysMoveBetweenPages()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, page);
    PreviewWindow w(m_template, {m_rows.get()});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.document().pageCount(), 7);
    // The [Page] field counts from 1 while currentPage counts from 0, so the first text on index 0
    // ends with page 1. This loop's page shadows the fetched one.
    for (const int page : {1, 2})
        QVERIFY(w.document().pageTexts(page - 1).first().endsWith(QStringLiteral("page %1").arg(page)));
    // Each key is sent in order as a press and release to the page view.
    for (int key : keys)
        QTest::keyClick(w.pageView(), Qt::Key(key));
    QCOMPARE(w.currentPage(), page);
    // The shown page is the current one, and the page box says so.
    QCOMPARE(w.pageView()->verticalScrollBar()->value(),
             std::min(w.pageView()->pageRect(page).top() - 12, w.pageView()->verticalScrollBar()->maximum()));
    // The page box shows the page counted from 1.
    QCOMPARE(w.findChild<QSpinBox*>(QStringLiteral("page"))->value(), page + 1);
}

void TestReportPreview::zoomFitsStepsAndFollowsCtrlWheel()
{
    PreviewWindow w(m_template, {m_rows.get()});
    w.resize(800, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PageView* view = w.pageView();

    // FitPage must leave the page no taller than the viewport and at most 30 pixels shorter;
    // FitWidth allows 60 pixels of slack in width.
    view->setZoomMode(PageView::ZoomMode::FitPage);
    QVERIFY(view->pageRect(0).height() <= view->viewport()->height());
    QVERIFY(view->pageRect(0).height() >= view->viewport()->height() - 30);

    view->setZoomMode(PageView::ZoomMode::FitWidth);
    QVERIFY(view->pageRect(0).width() <= view->viewport()->width());
    QVERIFY(view->pageRect(0).width() >= view->viewport()->width() - 60);

    auto* box = w.findChild<QComboBox*>(QStringLiteral("zoom"));
    // QComboBox emits activated only for user interaction, so setting the index alone would not
    // change the zoom; the signal is therefore emitted here as a choice in the box would emit it.
    box->setCurrentIndex(box->findText(QStringLiteral("200%")));
    emit box->activated(box->currentIndex());
    QCOMPARE(view->zoom(), 2.0);
    QCOMPARE(view->zoomMode(), PageView::ZoomMode::Fixed);
    // At 100 % the paper shows at its size: 148 mm of A5 at the screen's logical dpi.
    view->setZoom(1.0);
    // At 96 logical dpi this is 148 × 96 / 25.4 ≈ 559.4, so 559 pixels.
    QCOMPARE(view->pageRect(0).width(), qRound(148 * view->logicalDpiX() / 25.4));

    const QPoint at = view->viewport()->rect().center();
    // An angle delta of 120 is one wheel notch. With Ctrl held, one notch up takes 1.0 to 1.25,
    // and two notches down step through 1.0 to 0.8, which the zoom box then shows.
    QWheelEvent up(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    QCOMPARE(view->zoom(), 1.25);
    QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    QApplication::sendEvent(view->viewport(), &down);
    QCOMPARE(view->zoom(), 0.8);
    QCOMPARE(box->currentText(), QStringLiteral("80%"));
    // Without Ctrl the wheel scrolls.
    const int before = view->verticalScrollBar()->value();
    QWheelEvent scroll(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &scroll);
    QCOMPARE(view->zoom(), 0.8);
    QVERIFY(view->verticalScrollBar()->value() > before);
    // Zoom stays within bounds.
    for (int i = 0; i < 40; ++i)
        view->zoomIn();
    // Forty steps in are more than enough to reach the top, where zoomIn stops at MaxZoom.
    QCOMPARE(view->zoom(), PageView::MaxZoom);
}

void TestReportPreview::pagesArePaintedAtTheScreensPixelRatio()
{
    PreviewWindow w(m_template, {m_rows.get()});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PageView* view = w.pageView();
    QCOMPARE(view->devicePixelRatioF(), 2.0); // QT_SCALE_FACTOR=2, set in main()
    view->setZoom(1.0);
    // pageImage is rendered in device pixels: its size is the page rectangle times 2, and it
    // carries ratio 2 so it paints at the logical size.
    const QImage img = view->pageImage(0);
    QCOMPARE(img.devicePixelRatio(), 2.0);
    QCOMPARE(img.size(), view->pageRect(0).size() * 2);
    // A text row is drawn at twice the pixels: its ink is about twice as tall as at 1×.
    const QImage oneX = w.document().renderImage(0, view->logicalDpiX());
    // The compared area is the left half of the page and 22 mm tall. In the 2× image the same area
    // sits at doubled coordinates and size, and the two ink heights may differ by 2 pixels for
    // rounding.
    const QRect top(0, 0, oneX.width() / 2, int(22 * view->logicalDpiX() / 25.4));
    const QRect inkOne = inkBox(oneX, top);
    const QRect inkTwo = inkBox(img, QRect(top.topLeft() * 2, top.size() * 2));
    QVERIFY2(qAbs(inkTwo.height() - 2 * inkOne.height()) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(inkTwo.height()).arg(inkOne.height())));
}

// command is the action's object name, answer the name the chooser returns (empty to cancel),
// files what must then be in the output folder, and suggested the file name the chooser must be
// offered. JPEG writes one file per page, so sayfa.jpg becomes sayfa_1.jpg to sayfa_7.jpg for the
// 7 pages.
void TestReportPreview::exportsGoThroughTheFileChooser_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("PDF") << "PDF" << "out.pdf" << QStringList{"out.pdf"} << "Sozlesme1.pdf";
    QTest::newRow("JPEG") << "JPEG" << "sayfa.jpg"
                          << QStringList{"sayfa_1.jpg", "sayfa_2.jpg", "sayfa_3.jpg", "sayfa_4.jpg", "sayfa_5.jpg",
                                         "sayfa_6.jpg", "sayfa_7.jpg"}
                          << "Sozlesme1.jpg";
    QTest::newRow("PDF cancelled") << "PDF" << "" << QStringList{} << "Sozlesme1.pdf";
    QTest::newRow("JPEG cancelled") << "JPEG" << "" << QStringList{} << "Sozlesme1.jpg";
}

void TestReportPreview::exportsGoThroughTheFileChooser()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QStringList, files);
    QFETCH(QString, suggested);
    // While scope is alive, messages the window would show are captured by the scripted prompts.
    // An empty prompts.texts() at the end means no message was shown, even when the export was
    // cancelled.
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    QTemporaryDir out;
    PreviewWindow w(m_template, {m_rows.get()});
    Chooser chooser;
    // An empty answer becomes a null string, so the chooser cancels instead of naming the output
    // folder itself.
    chooser.answers << (answer.isEmpty() ? QString() : out.filePath(answer));
    w.setFileChooser(chooser.function());
    action(w, command)->trigger();
    QCOMPARE(chooser.calls.size(), 1);
    QVERIFY(chooser.calls[0].forSaving);
    QCOMPARE(QFileInfo(chooser.calls[0].suggested).fileName(), suggested);
    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // The expected names are sorted so they can be compared with the folder listing, which is
    // sorted by name; each file must then be larger than 1000 bytes.
    std::sort(files.begin(), files.end());
    QCOMPARE(written, files);
    for (const QString& f : files)
        QVERIFY(QFileInfo(out.filePath(f)).size() > 1000);
    QCOMPARE(prompts.texts(), QStringList{});
}

// A path in a folder that does not exist makes exportPdf return false and show one error message
// that names the path with the platform's separators.
void TestReportPreview::failedExportsAreShown()
{
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    PreviewWindow w(m_template, {m_rows.get()});
    Chooser chooser;
    const QString bad = m_dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    chooser.answers << bad;
    w.setFileChooser(chooser.function());
    QVERIFY(!w.exportPdf());
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY2(prompts.shown[0].text.contains(QDir::toNativeSeparators(bad)), qPrintable(prompts.shown[0].text));
    QCOMPARE(prompts.shown[0].icon, ui::Icon::Error);
}

void TestReportPreview::printingGoesThroughThePrinterSetup()
{
    PreviewWindow w(m_template, {m_rows.get()});
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    int offered = 0;
    bool fullPage = false;
    QSizeF paper;
    // The setup callback replaces the printer dialog. It is offered the 7 pages, a full-page
    // printer and A5 paper of 148 × 210 mm, and it sends the output to a PDF so no real printer is
    // used.
    w.setPrinterSetup([&](QPrinter& printer, int pages, QWidget*) {
        offered = pages;
        fullPage = printer.fullPage();
        paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    action(w, QStringLiteral("Print"))->trigger();
    QCOMPARE(offered, 7);
    QVERIFY(fullPage);
    QCOMPARE(paper.toSize(), QSize(148, 210));
    QVERIFY(QFileInfo(pdf).size() > 1000);

    // Removing the first output makes the existence check below tell only whether the cancelled
    // print wrote anything.
    QFile::remove(pdf);
    w.setPrinterSetup([&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false; // cancelled
    });
    QVERIFY(!w.printReport());
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestReportPreview::openingAnotherTemplate()
{
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    // The other template has only a title band, so it gives one page whose text takes the first
    // row.
    Template other = Template::loadFromData(reportXml(R"(<band type="title" height="12">
        <text x="0" y="0" width="60" height="12">Another [D.N]</text></band>)"));
    const QString path = m_dir.filePath(QStringLiteral("Sozlesme2.frf"));
    other.save(path);

    PreviewWindow w(m_template, {m_rows.get()});
    QSignalSpy changed(&w, &PreviewWindow::templateChanged);
    Chooser chooser;
    chooser.answers << path;
    w.setFileChooser(chooser.function());
    // Moving to the last page first shows that opening a template goes back to page 0.
    QTest::keyClick(w.pageView(), Qt::Key_End);
    action(w, QStringLiteral("Open"))->trigger();
    QVERIFY(!chooser.calls[0].forSaving);
    QCOMPARE(w.document().pageCount(), 1);
    QCOMPARE(w.document().pageTexts(0), QStringList{QStringLiteral("Another 1")});
    QCOMPARE(w.currentPage(), 0);
    QCOMPARE(w.reportTemplate().fileName(), path);
    QVERIFY(w.reportTemplate() == other);
    QCOMPARE(changed.size(), 1);
    QVERIFY(w.windowTitle().contains(QStringLiteral("Sozlesme2.frf")));
    QCOMPARE(prompts.texts(), QStringList{});
}

void TestReportPreview::aBrokenTemplateIsShownAndTheOldOneKept()
{
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    // The file holds a cut-off XML start, so loading it fails.
    const QString path = m_dir.filePath(QStringLiteral("Bozuk.frf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<report version=\"1\"><band");
    f.close();

    PreviewWindow w(m_template, {m_rows.get()});
    QSignalSpy changed(&w, &PreviewWindow::templateChanged);
    Chooser chooser;
    chooser.answers << path;
    w.setFileChooser(chooser.function());
    // The failure shows one message naming the path. The window keeps the old template and its 7
    // pages, and templateChanged is not emitted.
    QVERIFY(!w.openTemplate());
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY2(prompts.shown[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(prompts.shown[0].text));
    QCOMPARE(w.document().pageCount(), 7);
    QVERIFY(w.reportTemplate() == m_template);
    QCOMPARE(changed.size(), 0);
}

void TestReportPreview::savingWritesTheTemplate()
{
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    PreviewWindow w(m_template, {m_rows.get()});
    Chooser chooser;
    const QString path = m_dir.filePath(QStringLiteral("Kopya.frf"));
    // Two answers are queued: the first serves the Save action, and the second, in a missing
    // folder, serves the later saveTemplate call.
    chooser.answers << path << m_dir.filePath(QStringLiteral("no/such/folder/x.frf"));
    w.setFileChooser(chooser.function());
    action(w, QStringLiteral("Save"))->trigger();
    // Save suggests the template's current file name.
    QCOMPARE(chooser.calls[0].suggested, m_template.fileName());
    QVERIFY(Template::load(path) == m_template);
    QVERIFY(prompts.texts().isEmpty());

    // Saving into the missing folder fails with one message naming the file.
    QVERIFY(!w.saveTemplate());
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(prompts.shown[0].text.contains(QStringLiteral("x.frf")));
}

void TestReportPreview::closingReturnsToTheCaller()
{
    PreviewWindow w(m_template, {m_rows.get()});
    QVERIFY(w.isModal());
    // The timer fires only once exec's event loop is running, so the window is visible when Close
    // is triggered; if Close did not end the loop, exec would not return.
    QTimer::singleShot(0, &w, [&] {
        QVERIFY(w.isVisible());
        action(w, QStringLiteral("Close"))->trigger();
    });
    QCOMPARE(w.exec(), int(QDialog::Rejected));
    QVERIFY(!w.isVisible());
}

void TestReportPreview::findShowsTheNextPageWithTheText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    // Rows 1-15 are on the first page, 16-30 on the second, ..., 91-100 on the seventh.
    QTest::newRow("on a later page") << 0 << "Row 47 " << 3;
    // Row 47 is on index 3 (rows 46-60) and Row 95 on index 6, found although the letter case
    // differs.
    QTest::newRow("any letter case") << 0 << "ROW 95" << 6;
    // The trailing space in Row 2 keeps it from matching Row 20 to Row 29; starting on index 5,
    // the search passes index 6 and wraps to 0.
    QTest::newRow("wraps round") << 5 << "Row 2 " << 0;
    // Every page contains page, so the result shows the search begins at the page after the
    // current one. Only index 1 has page 2, so a search from there wraps all the way back to it.
    QTest::newRow("starts after the current page") << 0 << "page" << 1;
    QTest::newRow("only the current page has it") << 1 << "page 2" << 1;
    // Row 101 is on no page: the current page stays, and one message names the searched text.
    QTest::newRow("missing") << 2 << "Row 101" << -1;
}

void TestReportPreview::findShowsTheNextPageWithTheText()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, page);
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    PreviewWindow w(m_template, {m_rows.get()});
    w.pageView()->showPage(from);
    // The text asker replaces the input dialog and answers with the row's text.
    w.setTextAsker([&](QWidget*, const QString&, const QString&) { return text; });
    action(w, QStringLiteral("Find"))->trigger();
    QCOMPARE(w.currentPage(), page < 0 ? from : page);
    QCOMPARE(prompts.shown.size(), page < 0 ? 1 : 0);
    if (page < 0)
        QVERIFY(prompts.shown[0].text.contains(text));
}

void TestReportPreview::findLooksAtTheLinesEachPageShows()
{
    // One text of 600 words that grows over several pages: a word is found on its own page.
    QStringList words;
    // The closing x makes each word unique as a search text: w1x cannot match inside w10x or
    // w100x.
    for (int i = 1; i <= 600; ++i)
        words << QStringLiteral("w%1x").arg(i);
    TableDataSet notes(QStringLiteral("N"), {QStringLiteral("Text")});
    notes.addRow({words.join(' ')});
    // Margins of 10 mm on A5 and a growing 10 mm field spread the long text over several pages.
    const Template t = Template::loadFromData(R"(<?xml version="1.0"?><report version="2">
        <page paper="A5" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
        <band type="master" height="10"><text x="0" y="0" width="60" height="10" size="14" grow="true">[N.Text]</text></band>
        </report>)");
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    PreviewWindow w(t, {&notes});
    QVERIFY(w.document().pageCount() >= 4);
    const int last = w.document().pageCount() - 1;
    QString wanted = QStringLiteral("w600x");
    w.setTextAsker([&](QWidget*, const QString&, const QString&) { return wanted; });
    // From page 0 the last word is found on the last page, and the first word, searched from
    // there, wraps back to page 0; neither search shows a message.
    action(w, QStringLiteral("Find"))->trigger();
    QCOMPARE(w.currentPage(), last);
    wanted = QStringLiteral("w1x");
    action(w, QStringLiteral("Find"))->trigger();
    QCOMPARE(w.currentPage(), 0);
    QVERIFY(prompts.shown.isEmpty());
}

void TestReportPreview::zoomReadsAsTheLanguageWritesIt_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("zoom");
    // Turkish writes the percent sign first and uses a decimal comma. Typed text is read with the
    // sign on either side or left out, and text that is not a number reads as 0.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey), en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Turkish") << tr << "%150" << "%150" << 1.5;
    QTest::newRow("Turkish, sign after") << tr << "%150" << "150 %" << 1.5;
    QTest::newRow("Turkish, decimal comma") << tr << "%150" << "%62,5" << 0.625;
    QTest::newRow("English") << en << "150%" << "150%" << 1.5;
    QTest::newRow("English, decimal point") << en << "150%" << "62.5" << 0.625;
    QTest::newRow("not a number") << tr << "%150" << "yüz" << 0.0;
}

void TestReportPreview::zoomReadsAsTheLanguageWritesIt()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(double, zoom);
    QLocale::setDefault(locale);
    // The guard restores the C locale even when a failing check leaves the function early, so
    // later tests keep the default.
    auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QCOMPARE(zoomText(150), shown);
    QCOMPARE(zoomFromText(typed), zoom);
    PreviewWindow w(m_template, {m_rows.get()});
    auto* box = w.findChild<QComboBox*>(QStringLiteral("zoom"));
    // The zoom box lists its entries in the locale's own form, and setting 1.5 from the view
    // selects that entry.
    QVERIFY(box->findText(shown) >= 0);
    w.pageView()->setZoom(1.5);
    QCOMPARE(box->currentText(), shown);
}

void TestReportPreview::captionsAndMessagesInTheOfficesLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("expected"); // title, page, whole page, find, not found, not written
    QTest::newRow("Turkish") << false
                             << QStringList{"Önizleme - Sozlesme1.frf", "Sayfa", "Tüm sayfa", "Bul", "raporda bulunamadı",
                                            "out.pdf: yazılamıyor"};
    QTest::newRow("English") << true
                             << QStringList{"Preview - Sozlesme1.frf", "Page", "Whole page", "Find", "is not in the report",
                                            "out.pdf: cannot be written"};
}

void TestReportPreview::captionsAndMessagesInTheOfficesLanguage()
{
    QFETCH(bool, english);
    QFETCH(QStringList, expected);
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    PreviewWindow w(m_template, {m_rows.get()});
    // translateCaptions with the shipped lookup switches the captions; testing::foreignTexts must
    // then report nothing for the window.
    w.translateCaptions(testing::shippedLookup(english));
    const QStringList foreign = testing::foreignTexts(&w, english);
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
    QCOMPARE(w.windowTitle(), expected[0]);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), expected[1]);
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("zoom"))->itemText(1), expected[2]);
    QString asked;
    w.setTextAsker([&](QWidget*, const QString& caption, const QString&) {
        asked = caption;
        return QStringLiteral("Row 999");
    });
    // Searching for a row that is not in the report fails. The caption the asker received is
    // checked, and the not-found message, the first prompt, must hold both the language's phrase
    // and the searched text.
    QVERIFY(!w.find());
    QCOMPARE(asked, expected[3]);
    Chooser chooser;
    chooser.answers << m_dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    w.setFileChooser(chooser.function());
    // The export into a missing folder gives the second prompt, which must end with the file name
    // and the language's cannot-be-written phrase.
    QVERIFY(!w.exportPdf());
    QCOMPARE(prompts.shown.size(), 2);
    QVERIFY2(prompts.shown[0].text.contains(expected[4]) && prompts.shown[0].text.contains(QStringLiteral("Row 999")),
             qPrintable(prompts.shown[0].text));
    QVERIFY2(prompts.shown[1].text.endsWith(expected[5]), qPrintable(prompts.shown[1].text));
}

// Unlike the other find tests, this one shows the real input dialog. The timer runs once find's
// modal dialog is up; it reads the Turkish captions and button texts, types Row 47 and accepts
// with Return, so find succeeds on index 3.
void TestReportPreview::findAsksInTheOfficesLanguage()
{
    PreviewWindow w(m_template, {m_rows.get()});
    w.translateCaptions(testing::shippedLookup(false));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList seen, foreign;
    QTimer::singleShot(0, &w, [&] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Without a modal input dialog nothing is typed, and the checks on seen fail.
        if (!d)
            return;
        seen << d->windowTitle() << d->labelText() << d->okButtonText() << d->cancelButtonText();
        foreign = testing::foreignTexts(d, false);
        auto* edit = d->findChild<QLineEdit*>();
        edit->setText(QStringLiteral("Row 47 "));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(w.find());
    QCOMPARE(seen, (QStringList{"Bul", "Aranacak metin:", "Tamam", "İptal"}));
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
    QCOMPARE(w.currentPage(), 3);
}

// The test supplies its own main in place of QTEST_MAIN so that the environment variable is set
// before the application object reads it.
int main(int argc, char** argv)
{
    // A scaled screen, as on a high-density display.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestReportPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_report_preview.moc"
