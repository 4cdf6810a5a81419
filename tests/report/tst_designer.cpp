// The report designer, driven as a clerk drives it: keys and mouse on the real window.
#include "report/DataSet.h"
#include "report/DesignerFieldList.h"
#include "report/DesignerProperties.h"
#include "report/DesignerView.h"
#include "report/DesignerWindow.h"
#include "report/Document.h"
#include "report/PreviewWindow.h"
#include "support/TestSupport.h"
#include "support/VisibleTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace report;

namespace {

// The template most tests start from. A title band; a master band with Renter at 10, 10, 50 × 6 mm
// and Total at 100, 10, 40 × 6 mm; and a detail band over Kira_Aksesuar. The positions and grid
// values in the tests below depend on these numbers.
const char* kSample = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\">"
                      "<page paper=\"A4\" margin-left=\"10\" margin-top=\"10\" margin-right=\"10\" margin-bottom=\"10\"/>"
                      "<band type=\"title\" height=\"20\">"
                      "<text x=\"0\" y=\"0\" width=\"100\" height=\"8\" size=\"14\" bold=\"true\">Kira Sözleşmesi</text></band>"
                      "<band type=\"master\" height=\"60\">"
                      "<text name=\"Renter\" x=\"10\" y=\"10\" width=\"50\" height=\"6\">Ad: [Sozlesme.Ad]</text>"
                      "<text name=\"Total\" x=\"100\" y=\"10\" width=\"40\" height=\"6\" format=\"#.0,0\">[Sozlesme.Genel_Toplam]</text>"
                      "</band>"
                      "<band type=\"detail\" height=\"8\" dataset=\"Kira_Aksesuar\">"
                      "<text x=\"0\" y=\"1\" width=\"60\" height=\"6\">[Kira_Aksesuar.Ad]</text></band>"
                      "</report>";

// Stands in for the file dialog: each call hands out the next queued answer, and an empty string
// once the queue is used up. The lambda captures this, so the Chooser must outlive the window it
// is given to.
struct Chooser {
    QStringList answers;
    DesignerWindow::FileChooser function()
    {
        return [this](QWidget*, const QString&, const QString&, const QString&, bool) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Returns the id of the first object with that name, or 0 when there is none. The tests use 0 to
// mean "gone".
int objectNamed(const Template& t, const QString& name)
{
    for (const Band& b : t.bands())
        for (const ReportObject& o : b.objects)
            if (o.name == name)
                return o.id;
    return 0;
}

// First band of the given type, or 0 when the template has none.
int bandOfType(const Template& t, BandType type)
{
    for (const Band& b : t.bands())
        if (b.type == type)
            return b.id;
    return 0;
}

// Sends the event straight to the widget, without the event loop, so the designer has handled it
// by the time this returns.
void send(QWidget* target, QEvent::Type type, const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, pos, target->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

// Presses at one point of the page, moves there in steps as a hand does, lets go at the other.
void drag(DesignerView* view, const QPointF& fromMm, const QPointF& toMm, Qt::KeyboardModifiers mods = {})
{
    // Both points are given in page mm and turned into viewport pixels here. The six moves report
    // no button of their own but the left button held, as a real drag does, so the view sees
    // motion with the button down.
    QWidget* vp = view->viewport();
    const QPointF a = view->toViewport(fromMm), b = view->toViewport(toMm);
    send(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
    for (int i = 1; i <= 6; ++i)
        send(vp, QEvent::MouseMove, a + (b - a) * i / 6.0, Qt::NoButton, Qt::LeftButton, mods);
    send(vp, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
}

void click(DesignerView* view, const QPointF& mm, Qt::KeyboardModifiers mods = {})
{
    // The mm point is rounded to a whole viewport pixel, so a click can land a fraction of a mm
    // away from the point asked for.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->toViewport(mm).toPoint());
}

// objectRect is in page mm, the same units click and drag take.
QPointF centerOf(DesignerView* view, int id) { return view->objectRect(id).center(); }

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addsEachKindOfObjectAndUndoesIt_data();
    void addsEachKindOfObjectAndUndoesIt();
    void keysMoveAndResizeOnTheGrid_data();
    void keysMoveAndResizeOnTheGrid();
    void mouseDragMovesOnTheGridAsOneUndoStep();
    void droppedOverAnotherBandTheObjectGoesThere();
    void handlesResize();
    void selectsByClickShiftClickAndRubberBand();
    void copyPasteCutDeleteAndUndoThemAll();
    void bandHeightByItsEdgeAndByThePanel();
    void panelEditsAreUndoSteps();
    void fieldsFromTheListBecomePlaceholders();
    void bandsAreAddedAndRemoved();
    void growShrinkAndListHeadersAreSetUndoneAndSaved();
    void picturesAreLoadedFromFiles_data();
    void picturesAreLoadedFromFiles();
    void richTextIsLoadedFromAFile();
    void unknownPlaceholdersAreMarked_data();
    void unknownPlaceholdersAreMarked();
    void aFailedSaveIsShownAndKeepsTheChanges();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void builtInTheDesignerItPreviewsPrintsAndReopensUnchanged();
    void everyKindOfObjectInTheOfficesLanguage_data();
    void everyKindOfObjectInTheOfficesLanguage();

private:
    // Creates and shows a designer over the template with both test data sets, and returns it once
    // it is active.
    DesignerWindow& open(const Template& t);
    DesignerView* view() const { return m_window->view(); }
    const Template& current() const { return m_window->reportTemplate(); }
    // Sent to the view, so shortcuts work only while the view or its window has focus.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view(), Qt::Key(k), mods); }

    // Rebuilt in init for every test row, so no row sees changes another row made.
    std::unique_ptr<TableDataSet> m_contract;
    std::unique_ptr<TableDataSet> m_extras;
    Template m_sample;
    std::unique_ptr<DesignerWindow> m_window;
    // Answers to message boxes, given in order, plus a record of what was shown. m_scope installs
    // them while it is alive.
    testing::ScriptedPrompts m_prompts;
    std::unique_ptr<ui::ScopedPrompts> m_scope;
    // Created once for the whole test object, so files written by one test stay until the test
    // object is destroyed.
    QTemporaryDir m_dir;
    Chooser m_chooser;
};

void TestDesigner::init()
{
    m_contract = std::make_unique<TableDataSet>(QStringLiteral("Sozlesme"),
                                                QStringList{QStringLiteral("Kimlik"), QStringLiteral("Ad"),
                                                            QStringLiteral("Soyad"), QStringLiteral("Genel_Toplam")});
    m_contract->addRow({qint64(1207), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), 1250.5});
    m_extras = std::make_unique<TableDataSet>(QStringLiteral("Kira_Aksesuar"), QStringList{QStringLiteral("Ad"), QStringLiteral("Fiyat")});
    m_extras->addRow({QStringLiteral("Bebek koltuğu"), 150.0});
    // A fresh copy of the sample for every row; the tests compare against it after undoing.
    m_sample = Template::loadFromData(kSample, QStringLiteral("sample"));
    m_prompts.answers.clear();
    m_prompts.clear();
    // The scope is opened after the answers are cleared, so no row inherits a queued answer.
    m_scope = std::make_unique<ui::ScopedPrompts>(m_prompts);
    m_chooser.answers.clear();
}

void TestDesigner::cleanup()
{
    // A window left with changes would ask on close, so No is queued to discard them and keep
    // cleanup from waiting on a question.
    if (m_window) {
        m_prompts.answers = {ui::Answer::No};
        m_window->close();
    }
    // The window is destroyed before the prompt scope, so any question it asks while closing still
    // reaches the scripted answers.
    m_window.reset();
    m_scope.reset();
}

DesignerWindow& TestDesigner::open(const Template& t)
{
    // Only the two data sets are offered, so the field list and the placeholder checks know
    // Sozlesme and Kira_Aksesuar and nothing else.
    m_window = std::make_unique<DesignerWindow>(t, QList<const DataSet*>{m_contract.get(), m_extras.get()});
    m_window->setFileChooser(m_chooser.function());
    m_window->resize(1400, 1000);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // Keys and clicks go to the active window; without activation the shortcuts would not fire, so
    // the run is stopped outright.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qFatal("the designer did not become active");
    // Zoom 1, scroll at 0 and a 2.5 mm grid fix the mapping from mm to pixels and the snapping
    // that the expected positions below depend on.
    view()->setZoom(1.0);
    view()->verticalScrollBar()->setValue(0);
    view()->horizontalScrollBar()->setValue(0);
    view()->setGridMm(2.5);
    view()->setFocus();
    return *m_window;
}

void TestDesigner::addsEachKindOfObjectAndUndoesIt_data()
{
    QTest::addColumn<int>("shortcut");
    QTest::addColumn<int>("type");
    QTest::newRow("text") << int(Qt::Key_1) << int(ObjectType::Text);
    QTest::newRow("rich text") << int(Qt::Key_2) << int(ObjectType::RichText);
    QTest::newRow("picture") << int(Qt::Key_3) << int(ObjectType::Picture);
    QTest::newRow("line") << int(Qt::Key_4) << int(ObjectType::Line);
    QTest::newRow("rectangle") << int(Qt::Key_5) << int(ObjectType::Rectangle);
    QTest::newRow("tick box") << int(Qt::Key_6) << int(ObjectType::TickBox);
}

void TestDesigner::addsEachKindOfObjectAndUndoesIt()
{
    QFETCH(int, shortcut);
    QFETCH(int, type);
    open(m_sample);
    // A click in the master band says where the object goes.
    const int master = bandOfType(current(), BandType::Master);
    const QRectF band = view()->bandRect(master);
    // 30.3 and 40.2 mm from the band's corner snap to 30 and 40, the nearest multiples of the 2.5
    // mm grid.
    click(view(), band.topLeft() + QPointF(30.3, 40.2));
    key(shortcut, Qt::ControlModifier);

    QCOMPARE(view()->selection().size(), 1);
    const ReportObject* o = current().object(view()->selection().first());
    QVERIFY(o);
    QCOMPARE(int(o->type), type);
    QCOMPARE(current().bandOf(o->id)->id, master);
    QCOMPARE(o->rectMm.topLeft(), QPointF(30, 40)); // on the grid
    // The template as it stands after the first addition, for checking undo and redo against.
    const Template added = current();
    const int first = o->id;

    // A second one goes to a free place beside it, still in the band.
    key(shortcut, Qt::ControlModifier);
    const ReportObject* second = current().object(view()->selection().first());
    QVERIFY(second && second->id != first);
    // The edges are moved by 0.01 mm so that touching the first object is allowed while
    // overlapping it fails.
    const QRectF a = current().object(first)->rectMm.adjusted(0, 0, 0.01, 0.01);
    QVERIFY2(!second->rectMm.adjusted(0.01, 0.01, 0, 0).intersects(a), "placed over the first");
    QVERIFY(second->rectMm.bottom() <= current().band(master)->heightMm);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), added);

    // Two undos undo both additions, leaving the template equal to the sample and no longer
    // modified. The redo then brings back only the first addition.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
    QVERIFY(!m_window->isModified());
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(current(), added);
}

void TestDesigner::keysMoveAndResizeOnTheGrid_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QRectF>("expected");
    // The object lies at 10, 10, 50 × 6 mm; the grid is 2.5 mm.
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QRectF(12.5, 10, 50, 6);
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << QRectF(7.5, 10, 50, 6);
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << QRectF(10, 12.5, 50, 6);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QRectF(10, 7.5, 50, 6);
    QTest::newRow("alt right: 0.1 mm") << int(Qt::Key_Right) << int(Qt::AltModifier) << QRectF(10.1, 10, 50, 6);
    QTest::newRow("ctrl down: 0.1 mm") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QRectF(10, 10.1, 50, 6);
    // Shift changes the size instead of the place: Right widens and Down makes taller, by one grid
    // step, and adding Alt makes the step 0.1 mm.
    QTest::newRow("shift right: wider to the grid") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(10, 10, 52.5, 6);
    QTest::newRow("shift down: taller to the grid") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QRectF(10, 10, 50, 7.5);
    QTest::newRow("shift alt left: 0.1 mm narrower")
        << int(Qt::Key_Left) << int(Qt::ShiftModifier | Qt::AltModifier) << QRectF(10, 10, 49.9, 6);
}

void TestDesigner::keysMoveAndResizeOnTheGrid()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QRectF, expected);
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    click(view(), centerOf(view(), id));
    // Clicking the centre selects just this object, so the keys act on it alone.
    QCOMPARE(view()->selection(), QList<int>{id});

    this->key(key, Qt::KeyboardModifiers(mods));
    QCOMPARE(current().object(id)->rectMm, expected);
    this->key(key, Qt::KeyboardModifiers(mods)); // a second step is a second undo step
    // A second press moves or resizes again, making a second undo step. The first undo therefore
    // goes back only to the expected rectangle.
    QVERIFY(current().object(id)->rectMm != expected);

    this->key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current().object(id)->rectMm, expected);
    this->key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
    // Ctrl+Shift+Z redoes, just as Ctrl+Y does in other tests.
    this->key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(current().object(id)->rectMm, expected);
}

void TestDesigner::mouseDragMovesOnTheGridAsOneUndoStep()
{
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    const QPointF from = centerOf(view(), id);
    // From 10, 10 the object would land at 23.3, 14.1. With snapping on, 23.3 goes to 22.5 (0.8
    // away, against 1.7 to 25) and 14.1 goes to 15 (0.9 away, against 1.6 to 12.5).
    drag(view(), from, from + QPointF(13.3, 4.1));
    QCOMPARE(current().object(id)->rectMm, QRectF(22.5, 15, 50, 6));
    QCOMPARE(view()->selection(), QList<int>{id});

    key(Qt::Key_Z, Qt::ControlModifier); // the many moves of one drag are one step
    QCOMPARE(current(), m_sample);
    QVERIFY(!m_window->canUndo());

    // Without the grid, the result is just the mouse offset, to within 0.3 mm of pixel rounding.
    view()->setSnapToGrid(false);
    drag(view(), from, from + QPointF(13.3, 4.1));
    const QRectF free = current().object(id)->rectMm;
    QVERIFY2(std::abs(free.x() - 23.3) < 0.3 && std::abs(free.y() - 14.1) < 0.3,
             qPrintable(QStringLiteral("at %1, %2").arg(free.x()).arg(free.y())));
}

void TestDesigner::droppedOverAnotherBandTheObjectGoesThere()
{
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    const int detail = bandOfType(current(), BandType::Detail);
    const QRectF detailRect = view()->bandRect(detail);
    const QPointF from = centerOf(view(), id);
    // The drop point is 3 mm down into the detail band, at the same x.
    const QPointF to(from.x(), detailRect.top() + 3);
    drag(view(), from, to);

    QCOMPARE(current().bandOf(id)->id, detail);
    // It stays where it was let go on the page.
    QVERIFY2(std::abs(view()->objectRect(id).center().y() - to.y()) < 2.5, "moved away from where it was dropped");
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::handlesResize()
{
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    // Selecting first makes the handles appear; the drag then starts on the bottom-right handle
    // instead of moving the object.
    click(view(), centerOf(view(), id));
    const QPointF corner = view()->objectRect(id).bottomRight();
    // The corner at 60, 16 goes to 70.2, 19.9, which snaps to 70, 20, giving 60 × 10 mm.
    drag(view(), corner, corner + QPointF(10.2, 3.9));
    QCOMPARE(current().object(id)->rectMm, QRectF(10, 10, 60, 10));
    const QPointF left = QPointF(view()->objectRect(id).left(), view()->objectRect(id).center().y());
    // The left edge goes from 10 to 14.9, which snaps to 15. The right edge stays, so the width
    // becomes 55.
    drag(view(), left, left + QPointF(4.9, 0));
    QCOMPARE(current().object(id)->rectMm, QRectF(15, 10, 55, 10));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::selectsByClickShiftClickAndRubberBand()
{
    open(m_sample);
    const int renter = objectNamed(current(), QStringLiteral("Renter"));
    const int total = objectNamed(current(), QStringLiteral("Total"));
    click(view(), centerOf(view(), renter));
    // Shift adds to the selection and Ctrl toggles an object out of it.
    click(view(), centerOf(view(), total), Qt::ShiftModifier);
    QCOMPARE(view()->selection(), (QList<int>{renter, total}));
    click(view(), centerOf(view(), renter), Qt::ControlModifier);
    QCOMPARE(view()->selection(), QList<int>{total});

    // A rubber band from empty paper over both.
    const QRectF master = view()->bandRect(bandOfType(current(), BandType::Master));
    // The rubber band runs from 5, 5 to 120, 20 mm in the band. Total spans 100 to 140 mm, so an
    // object only partly covered is selected too.
    drag(view(), master.topLeft() + QPointF(5, 5), master.topLeft() + QPointF(120, 20));
    QCOMPARE(QSet<int>(view()->selection().begin(), view()->selection().end()), (QSet<int>{renter, total}));
    // Both move together, keeping their distance.
    key(Qt::Key_Right);
    // One Right press moves both by one grid step, 10 to 12.5 and 100 to 102.5.
    QCOMPARE(current().object(renter)->rectMm.x(), 12.5);
    QCOMPARE(current().object(total)->rectMm.x(), 102.5);
    // Nothing in these steps shows a message.
    QVERIFY(!m_prompts.texts().size());
}

void TestDesigner::copyPasteCutDeleteAndUndoThemAll()
{
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    click(view(), centerOf(view(), id));

    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view()->selection().size(), 1);
    const int copy = view()->selection().first();
    QVERIFY(copy != id);
    QCOMPARE(current().object(copy)->text, current().object(id)->text);
    // The paste lands one grid step right and down from the copied object, in the same band, and
    // gets a name of its own.
    QCOMPARE(current().object(copy)->rectMm, QRectF(12.5, 12.5, 50, 6)); // beside the original
    QCOMPARE(current().bandOf(copy)->id, current().bandOf(id)->id);
    QVERIFY(current().object(copy)->name != current().object(id)->name);

    key(Qt::Key_X, Qt::ControlModifier); // cut the copy
    QVERIFY(!current().object(copy));
    // Pasted into the band clicked last.
    const int detail = bandOfType(current(), BandType::Detail);
    // Clicking empty paper in the detail band makes it the place the next paste goes.
    click(view(), view()->bandRect(detail).topLeft() + QPointF(150, 4));
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view()->selection().size(), 1);
    QCOMPARE(current().bandOf(view()->selection().first())->id, detail);

    click(view(), centerOf(view(), id));
    key(Qt::Key_Delete);
    QVERIFY(!current().object(id));

    // Paste, cut, paste and delete are four undo steps. The copy is not a step, so afterwards
    // nothing is left to undo.
    for (int step = 0; step < 4; ++step)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
    QVERIFY(!m_window->canUndo());
}

void TestDesigner::bandHeightByItsEdgeAndByThePanel()
{
    open(m_sample);
    const int master = bandOfType(current(), BandType::Master);
    const QRectF r = view()->bandRect(master);
    // 170 mm from the band's left is past both objects, so the press takes the band's edge and not
    // an object.
    const QPointF edge(r.left() + 170, r.bottom());
    // 60 + 10.3 = 70.3 mm, which snaps to 70.
    drag(view(), edge, edge + QPointF(0, 10.3));
    QCOMPARE(current().band(master)->heightMm, 70.0);
    // The bands below follow.
    QCOMPARE(view()->bandRect(bandOfType(current(), BandType::Detail)).top(), r.bottom() + 10);

    auto* height = m_window->properties()->findChild<QDoubleSpinBox*>(QStringLiteral("bandHeight"));
    QVERIFY(height && height->isVisible());
    QCOMPARE(height->value(), 70.0);
    height->setFocus();
    height->selectAll();
    // The typed value takes effect on Return, as one undo step.
    QTest::keyClicks(height, QStringLiteral("33"));
    QTest::keyClick(height, Qt::Key_Return);
    QCOMPARE(current().band(master)->heightMm, 33.0);

    view()->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current().band(master)->heightMm, 70.0);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::panelEditsAreUndoSteps()
{
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    click(view(), centerOf(view(), id));
    QDoubleSpinBox* x = m_window->properties()->findChild<QDoubleSpinBox*>(QStringLiteral("x"));
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("42"));
    QTest::keyClick(x, Qt::Key_Return);
    QCOMPARE(current().object(id)->rectMm.x(), 42.0);

    auto* text = m_window->properties()->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    text->setFocus();
    text->selectAll();
    testing::typeText(text, QStringLiteral("Kiracı: [Sozlesme.Soyad]"));
    // The text box changes the template only when it loses focus, so typing is a single undo step.
    QCOMPARE(current().object(id)->text, QStringLiteral("Ad: [Sozlesme.Ad]")); // not while typing
    view()->setFocus();
    QCOMPARE(current().object(id)->text, QStringLiteral("Kiracı: [Sozlesme.Soyad]"));

    auto* bold = m_window->properties()->findChild<QToolButton*>(QStringLiteral("bold"));
    QVERIFY(bold && bold->isVisible());
    QTest::mouseClick(bold, Qt::LeftButton);
    QVERIFY(current().object(id)->font.bold);

    // A name typed but not confirmed is kept when a command moves on to another object.
    auto* name = m_window->properties()->findChild<QLineEdit*>(QStringLiteral("objectName"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Kiraci"));
    // Ctrl+1 pressed inside the name field adds a new object and takes the selection away from the
    // one being renamed. The typed name is still applied to the old object.
    QTest::keyClick(name, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(current().object(id)->name, QStringLiteral("Kiraci"));
    QVERIFY(view()->selection().first() != id);

    // The page turned on its side from the keyboard.
    auto* orientation = m_window->properties()->findChild<QComboBox*>(QStringLiteral("orientation"));
    orientation->setFocus();
    QTest::keyClick(orientation, Qt::Key_Down);
    QCOMPARE(current().page.orientation, Orientation::Landscape);
    // In landscape the band spans the 297 mm side less the two 10 mm margins, 277 mm.
    QCOMPARE(view()->bandRect(bandOfType(current(), BandType::Master)).width(), 297.0 - 20);

    // The six steps are the x value, the text, bold, the name, the new object and the orientation.
    for (int step = 0; step < 6; ++step)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::fieldsFromTheListBecomePlaceholders()
{
    open(m_sample);
    DesignerFieldList* fields = m_window->fieldList();
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    click(view(), centerOf(view(), id));

    // Into the selected text object.
    QVERIFY(fields->selectRef(QStringLiteral("[Sozlesme.Soyad]")));
    fields->setFocus();
    QTest::keyClick(fields, Qt::Key_Return);
    // Into a selected text object the field is added after a space, at the end of the text.
    QCOMPARE(current().object(id)->text, QStringLiteral("Ad: [Sozlesme.Ad] [Sozlesme.Soyad]"));

    // With nothing selected, a new text object where the band was clicked.
    const int master = bandOfType(current(), BandType::Master);
    // A click on empty paper clears the selection and sets the spot where the new object will go.
    // 100, 40 mm is already on the grid, so no snapping is involved.
    click(view(), view()->bandRect(master).topLeft() + QPointF(100, 40));
    QVERIFY(view()->selection().isEmpty());
    QVERIFY(fields->selectRef(QStringLiteral("[Kira_Aksesuar.Fiyat]")));
    fields->setFocus();
    QTest::keyClick(fields, Qt::Key_Return);
    QCOMPARE(view()->selection().size(), 1);
    const ReportObject* made = current().object(view()->selection().first());
    QCOMPARE(made->text, QStringLiteral("[Kira_Aksesuar.Fiyat]"));
    QCOMPARE(made->rectMm.topLeft(), QPointF(100, 40));
    QCOMPARE(current().bandOf(made->id)->id, master);

    // Dropped on the page.
    const int detail = bandOfType(current(), BandType::Detail);
    // A drag from the field list is simulated with enter, move and drop events carrying the list's
    // MIME type. The events only borrow the MIME data, so the test deletes it afterwards.
    QMimeData* mime = new QMimeData;
    mime->setData(DesignerFieldList::mimeType(), "[Kira_Aksesuar.Ad]");
    const QPointF at = view()->bandRect(detail).topLeft() + QPointF(120, 1);
    const QPoint atView = view()->toViewport(at).toPoint();
    QDragEnterEvent enter(atView, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &enter);
    QDragMoveEvent move(atView, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &move);
    // If the move were not accepted, the view would have refused the data and the drop would be
    // ignored.
    QVERIFY(move.isAccepted());
    QDropEvent drop(atView, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &drop);
    delete mime;
    QCOMPARE(current().bandOf(view()->selection().value(0))->id, detail);
    QCOMPARE(current().object(view()->selection().first())->text, QStringLiteral("[Kira_Aksesuar.Ad]"));

    // The three steps are the text added to the existing object, the new object and the dropped
    // field.
    for (int step = 0; step < 3; ++step)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::bandsAreAddedAndRemoved()
{
    open(m_sample);
    const int master = bandOfType(current(), BandType::Master);
    click(view(), view()->bandRect(master).topLeft() + QPointF(150, 50));
    // Ctrl+PageDown walks to the band below, from the keyboard.
    key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(view()->currentBand(), bandOfType(current(), BandType::Detail));
    key(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(view()->currentBand(), master);
    // The band actions are looked up by object name, which stays the same when captions are
    // translated.
    auto* footer = m_window->findChild<QAction*>(QStringLiteral("Add band Page footer"));
    QVERIFY(footer);
    footer->trigger();
    const int added = bandOfType(current(), BandType::PageFooter);
    QVERIFY(added);
    QCOMPARE(view()->currentBand(), added);
    // Drawn at the foot of the page, as it prints.
    const QRectF r = view()->bandRect(added);
    // A page footer is drawn at the foot of the printable area and not after the other bands.
    QCOMPARE(r.bottom(), current().page.printableRectMm().bottom());
    key(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(current().bandOf(view()->selection().first())->id, added);

    // Removing the band removes the object just added in it. The three undo steps are adding the
    // band, adding the object and removing the band.
    m_window->findChild<QAction*>(QStringLiteral("Remove band"))->trigger();
    QVERIFY(!current().band(added));
    for (int step = 0; step < 3; ++step)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
}

void TestDesigner::growShrinkAndListHeadersAreSetUndoneAndSaved()
{
    Template t = m_sample;
    // With a file name set, Ctrl+S saves straight there without asking for a path.
    t.setFileName(m_dir.filePath(QStringLiteral("Sozlesme1.frf")));
    open(t);
    // false selects the Turkish captions; the checkbox and action texts below are compared against
    // them.
    m_window->translateCaptions(testing::shippedLookup(false));
    const int renter = objectNamed(current(), QStringLiteral("Renter"));
    const int total = objectNamed(current(), QStringLiteral("Total"));
    auto* grow = m_window->properties()->findChild<QCheckBox*>(QStringLiteral("grow"));
    auto* shrink = m_window->properties()->findChild<QCheckBox*>(QStringLiteral("shrink"));
    QVERIFY(grow && shrink);

    // The renter's name grows, by the mouse; the total shrinks, from the keyboard.
    click(view(), centerOf(view(), renter));
    QVERIFY(grow->isVisible() && shrink->isVisible());
    QCOMPARE(grow->text(), QStringLiteral("Büyüyebilir"));
    QCOMPARE(shrink->text(), QStringLiteral("Sığacak kadar küçült"));
    QVERIFY(!grow->isChecked());
    // The click is near the box's left end, where the tick indicator is, and not on the caption.
    QTest::mouseClick(grow, Qt::LeftButton, {}, QPoint(8, grow->height() / 2));
    QVERIFY(current().object(renter)->grow);
    QVERIFY(!current().object(renter)->shrink);
    click(view(), centerOf(view(), total));
    // The checkboxes are shared by all objects and show the one selected now, so they are unticked
    // for Total.
    QVERIFY(!grow->isChecked()); // the panel shows the object selected now
    shrink->setFocus();
    QTest::keyClick(shrink, Qt::Key_Space);
    QVERIFY(current().object(total)->shrink);
    QVERIFY(!current().object(total)->grow);

    // A list header from the band menu, in the office's language, over the detail band's set.
    click(view(), view()->bandRect(bandOfType(current(), BandType::Detail)).center());
    auto* addHeader = m_window->findChild<QAction*>(QStringLiteral("Add band Detail header"));
    QVERIFY(addHeader);
    QCOMPARE(addHeader->text(), QStringLiteral("Ayrıntı başlığı"));
    addHeader->trigger();
    const int header = bandOfType(current(), BandType::DetailHeader);
    QVERIFY(header);
    // The header takes its data set from the detail band that was clicked.
    QCOMPARE(current().band(header)->dataSet, QStringLiteral("Kira_Aksesuar"));
    QCOMPARE(view()->bandCaption(BandType::DetailHeader), QStringLiteral("Ayrıntı başlığı"));
    // It stands right above its list, on the canvas as in the file.
    QCOMPARE(view()->bandRect(header).bottom(), view()->bandRect(bandOfType(current(), BandType::Detail)).top());
    auto* bandType = m_window->properties()->findChild<QComboBox*>(QStringLiteral("bandType"));
    QCOMPARE(bandType->currentText(), QStringLiteral("Ayrıntı başlığı"));
    QVERIFY(m_window->properties()->findChild<QComboBox*>(QStringLiteral("dataSet"))->isVisible());
    const Template edited = current();

    // Each is one undo step; redo brings them back.
    for (int step = 0; step < 3; ++step)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(current(), m_sample);
    for (int step = 0; step < 3; ++step)
        key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(current(), edited);

    // A rich text can grow; shrinking is for one-line values.
    key(Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(current().object(view()->selection().first())->type, ObjectType::RichText);
    // Shrink is hidden for rich text, while grow stays available.
    QVERIFY(grow->isVisible() && !shrink->isVisible());

    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(!m_window->isModified(), qPrintable(m_prompts.texts().join('\n')));
    const Template saved = Template::load(m_dir.filePath(QStringLiteral("Sozlesme1.frf")));
    QVERIFY2(saved.warnings().isEmpty(), qPrintable(saved.warnings().join('\n')));
    QCOMPARE(saved.toXml(), current().toXml());
    QVERIFY(saved.object(objectNamed(saved, QStringLiteral("Renter")))->grow);
    QVERIFY(saved.object(objectNamed(saved, QStringLiteral("Total")))->shrink);
    // Title and master come first, so the new header sits at index 2, just before its detail band
    // at 3.
    QCOMPARE(saved.bands()[2].type, BandType::DetailHeader);
    QCOMPARE(saved.bands()[3].type, BandType::Detail);
}

void TestDesigner::picturesAreLoadedFromFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // Only real image bytes are taken. Plain text and an empty file are both refused.
    QTest::newRow("png") << png << true;
    QTest::newRow("not a picture") << QByteArray("plain text, no picture") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDesigner::picturesAreLoadedFromFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    const QString path = m_dir.filePath(QStringLiteral("logo.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    open(m_sample);
    key(Qt::Key_3, Qt::ControlModifier);
    const int id = view()->selection().first();
    // The next file dialog answers with this path.
    m_chooser.answers = {path};
    auto* load = m_window->properties()->findChild<QPushButton*>(QStringLiteral("loadPicture"));
    QVERIFY(load && load->isVisible());
    QTest::mouseClick(load, Qt::LeftButton);
    // A refused file leaves the picture's data empty and shows one message that names the file.
    QCOMPARE(current().object(id)->data, taken ? bytes : QByteArray());
    QCOMPARE(m_prompts.shown.size(), taken ? 0 : 1); // a file that is no picture is named in a message
    if (!taken)
        QVERIFY2(m_prompts.texts().first().contains(QStringLiteral("logo.png")), qPrintable(m_prompts.texts().join('\n')));
}

void TestDesigner::richTextIsLoadedFromAFile()
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1254 {\\b Kirac\\'fd} \\u351?ehir\\par}";
    const QString path = m_dir.filePath(QStringLiteral("articles.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(rtf);
    file.close();
    open(m_sample);
    key(Qt::Key_2, Qt::ControlModifier);
    const int id = view()->selection().first();
    m_chooser.answers = {path};
    auto* load = m_window->properties()->findChild<QPushButton*>(QStringLiteral("loadRichText"));
    QVERIFY(load && load->isVisible());
    QTest::mouseClick(load, Qt::LeftButton);
    QVERIFY2(m_prompts.shown.isEmpty(), qPrintable(m_prompts.texts().join('\n')));
    // The file's bytes are stored verbatim as the object's text.
    QCOMPARE(current().object(id)->text.toUtf8(), rtf);
    // Prepared with no data sets, which a rich text object without placeholders does not need.
    const Document doc = prepare(current(), {});
    bool found = false;
    for (const PageItem& item : doc.items(0))
        if (item.rich)
            found = item.rich->toPlainText().contains(QStringLiteral("Kiracı şehir"));
    QVERIFY(found);
    // Undo goes back to the new object's empty text, so loading a file is a step of its own.
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(current().object(id)->text.isEmpty());
}

void TestDesigner::unknownPlaceholdersAreMarked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("named"); // what the mark names; empty: no mark
    // The rows show both kinds of known placeholder: a field written in another case still counts
    // as known, and [Page] and [Pages] need no data set.
    QTest::newRow("known") << QStringLiteral("[Sozlesme.Ad] [sozlesme.soyad], [Page]/[Pages]") << QStringList();
    QTest::newRow("unknown field") << QStringLiteral("[Sozlesme.Ad] [Sozlesme.Yok]") << QStringList{QStringLiteral("Yok")};
    QTest::newRow("unknown data set") << QStringLiteral("[Musteri.Ad]") << QStringList{QStringLiteral("Musteri")};
    QTest::newRow("both") << QStringLiteral("[Musteri.Ad] x [Sozlesme.Plaka]")
                          << QStringList{QStringLiteral("Musteri"), QStringLiteral("Plaka")};
}

void TestDesigner::unknownPlaceholdersAreMarked()
{
    QFETCH(QString, text);
    QFETCH(QStringList, named);
    Template t = m_sample;
    ReportObject o = *t.object(objectNamed(t, QStringLiteral("Renter")));
    o.text = text;
    t.updateObject(o);
    open(t);
    // The problem text names each unknown data set or field, and is empty when there is none.
    const QString problem = view()->placeholderProblem(o);
    QCOMPARE(problem.isEmpty(), named.isEmpty());
    for (const QString& n : named)
        QVERIFY2(problem.contains(n), qPrintable(problem));

    // Drawn as a red outline just around the object.
    const QImage shot = view()->viewport()->grab().toImage();
    const QRectF r = view()->objectRect(o.id);
    // The grab is in device pixels, so viewport coordinates are scaled by the device pixel ratio
    // before reading colours.
    const double dpr = shot.devicePixelRatio();
    const QPointF top = view()->toViewport(QPointF(r.center().x(), r.top()));
    int red = 0;
    // Scans a strip 61 pixels wide, from 4 above to 1 below the object's top edge at its centre.
    // More than five strong red pixels there count as a mark.
    for (int dy = -4; dy <= 1; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            const QColor c = shot.pixelColor(int((top.x() + dx) * dpr), int((top.y() + dy) * dpr));
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++red;
        }
    QCOMPARE(red > 5, !named.isEmpty());
}

void TestDesigner::aFailedSaveIsShownAndKeepsTheChanges()
{
    Template t = m_sample;
    // The folder does not exist, so saving is bound to fail.
    t.setFileName(m_dir.filePath(QStringLiteral("no such folder/form.frf")));
    open(t);
    click(view(), centerOf(view(), objectNamed(current(), QStringLiteral("Renter"))));
    key(Qt::Key_Delete);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY2(m_prompts.texts().first().contains(QStringLiteral("form.frf")), qPrintable(m_prompts.texts().first()));
    // After a failed save the window keeps the changes and still shows them as unsaved with the
    // star in its title.
    QVERIFY(m_window->isModified());
    QVERIFY(m_window->windowTitle().endsWith(QLatin1Char('*')));
    // Closing asks; Yes tries to save again, fails again, and the window stays with the changes.
    m_prompts.answers = {ui::Answer::Yes};
    m_window->close();
    QVERIFY(m_window->isVisible());
    QVERIFY(!objectNamed(current(), QStringLiteral("Renter")));
}

void TestDesigner::closingWithChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves and closes") << int(ui::Answer::Yes) << true << true;
    QTest::newRow("no discards and closes") << int(ui::Answer::No) << true << false;
    QTest::newRow("closing the question stays") << int(ui::Answer::Closed) << false << false;
}

void TestDesigner::closingWithChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const QString path = m_dir.filePath(QStringLiteral("close.frf"));
    // The untouched sample is on disk first: Renter missing from the file afterwards means that
    // closing saved.
    m_sample.save(path);
    open(m_sample);
    const int id = objectNamed(current(), QStringLiteral("Renter"));
    click(view(), centerOf(view(), id));
    key(Qt::Key_Delete);

    // Closed stands for the question being dismissed, and that keeps the window open.
    m_prompts.answers = {ui::Answer(answer)};
    m_window->close();
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(m_prompts.shown.first().question);
    QCOMPARE(m_window->isVisible(), !closed);
    QCOMPARE(objectNamed(Template::load(path), QStringLiteral("Renter")) == 0, saved);
    // When closing discards, the window's template is back to what it was opened with.
    if (closed && !saved)
        QCOMPARE(current(), m_sample); // the caller gets the template as it was
    if (!closed)
        QVERIFY(m_window->isModified());

    // Unchanged, it closes without a question.
    m_prompts.clear();
    m_prompts.answers.clear();
    // A window that was never changed closes without a question, even with no data sets.
    DesignerWindow quiet(m_sample, {});
    quiet.show();
    quiet.close();
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(!quiet.isVisible());
}

void TestDesigner::builtInTheDesignerItPreviewsPrintsAndReopensUnchanged()
{
    // From an empty template: a band, a field, a line, a tick box; saved with Ctrl+S.
    open(Template());
    // The template has no bands yet, so the new text object gets a new master band.
    key(Qt::Key_1, Qt::ControlModifier); // a text object in a new master band
    QCOMPARE(current().bands().size(), 1);
    const int text = view()->selection().first();
    auto* box = m_window->properties()->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    box->setFocus();
    box->selectAll();
    testing::typeText(box, QStringLiteral("Kiracı: [Sozlesme.Ad] [Sozlesme.Soyad]"));
    view()->setFocus();
    // The object starts at 0, 0 in its band. Four Right presses and one Down, each 2.5 mm, bring
    // it to 10, 2.5.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right);
    key(Qt::Key_Down);
    QCOMPARE(current().object(text)->rectMm.topLeft(), QPointF(10, 2.5));
    key(Qt::Key_4, Qt::ControlModifier); // line
    key(Qt::Key_6, Qt::ControlModifier); // tick box
    // Escape clears the selection, so the field list below makes a new text object instead of
    // adding to the tick box.
    key(Qt::Key_Escape); // nothing selected: the field becomes a text object of its own
    QVERIFY(view()->selection().isEmpty());
    QVERIFY(m_window->fieldList()->selectRef(QStringLiteral("[Sozlesme.Kimlik]")));
    m_window->fieldList()->setFocus();
    QTest::keyClick(m_window->fieldList(), Qt::Key_Return);
    const int number = view()->selection().first();
    view()->setFocus();
    // Eight grid steps, 20 mm, down.
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Down);
    const Template built = current();

    const QString path = m_dir.filePath(QStringLiteral("built.frf"));
    // There is no file name yet, so Ctrl+S asks the chooser for one.
    m_chooser.answers = {path};
    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(QFile::exists(path), qPrintable(m_prompts.texts().join('\n')));
    QVERIFY(!m_window->isModified());
    QCOMPARE(current().fileName(), path);

    const Template loaded = Template::load(path);
    QCOMPARE(loaded, built);
    QVERIFY2(loaded.warnings().isEmpty(), qPrintable(loaded.warnings().join('\n')));

    // Previews with the data filled in.
    bool previewed = false;
    // The preview is modal and F5 does not return until it closes. The check is therefore queued
    // first and runs inside the preview's event loop, reads its first page and closes it.
    QTimer::singleShot(0, this, [&] {
        if (auto* p = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget())) {
            previewed = p->document().pageTexts(0).contains(QStringLiteral("Kiracı: Ayşe Yılmaz"));
            p->reject();
        }
    });
    key(Qt::Key_F5);
    QVERIFY(previewed);

    // Prints to PDF.
    const Document doc = prepare(loaded, {m_contract.get(), m_extras.get()});
    QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pageTexts(0).contains(QStringLiteral("1207")));
    const QString pdf = m_dir.filePath(QStringLiteral("built.pdf"));
    Message error;
    QVERIFY2(doc.exportPdf(pdf, &error), qPrintable(error.text()));
    // The text lands on paper where the designer showed it (a 0.5 mm inner padding aside).
    const QPointF shownMm = view()->objectRect(text).topLeft();
    // The text object at 10, 2.5 in a band, plus the 10 mm margins, is shown at 20, 12.5 on the
    // page.
    QCOMPARE(shownMm, QPointF(20, 12.5));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY2(pdftotext.waitForFinished(30000), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Kirac"));
    const QRegularExpressionMatch m = word.match(words);
    QVERIFY2(m.hasMatch(), qPrintable(words));
    // pdftotext gives points from the top-left, and 72 points make 25.4 mm.
    const QPointF printedMm(m.captured(1).toDouble() / 72 * 25.4, m.captured(2).toDouble() / 72 * 25.4);
    QVERIFY2(QLineF(printedMm, shownMm + QPointF(0.5, 0)).length() < 0.5,
             qPrintable(QStringLiteral("printed at %1, %2 mm").arg(printedMm.x()).arg(printedMm.y())));
    Q_UNUSED(number);

    // Re-opens unchanged, and saving again writes the same bytes.
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    // The old window is destroyed before the loaded template is opened in a new one.
    m_window.reset();
    open(loaded);
    QCOMPARE(current(), built);
    QVERIFY(!m_window->isModified());
    // Saving to the same file name must write exactly the bytes of the first save.
    QVERIFY(m_window->save());
    QFile second(path);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), bytes);
}

void TestDesigner::everyKindOfObjectInTheOfficesLanguage_data()
{
    QTest::addColumn<int>("kind"); // Ctrl+1 ... Ctrl+6
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("name");
    QTest::newRow("text, Turkish") << 1 << false << "Metin1";
    QTest::newRow("rich text, Turkish") << 2 << false << "ZenginMetin1";
    QTest::newRow("picture, Turkish") << 3 << false << "Resim1";
    QTest::newRow("line, Turkish") << 4 << false << "Çizgi1";
    QTest::newRow("rectangle, Turkish") << 5 << false << "Dikdörtgen1";
    QTest::newRow("tick box, Turkish") << 6 << false << "OnayKutusu1";
    QTest::newRow("rich text, English") << 2 << true << "RichText1";
    QTest::newRow("tick box, English") << 6 << true << "TickBox1";
}

void TestDesigner::everyKindOfObjectInTheOfficesLanguage()
{
    QFETCH(int, kind);
    QFETCH(bool, english);
    QFETCH(QString, name);
    open(Template());
    m_window->translateCaptions(testing::shippedLookup(english));
    // Key_0 + kind gives Ctrl+1 through Ctrl+6 in turn.
    key(Qt::Key_0 + kind, Qt::ControlModifier);
    QCOMPARE(view()->selection().size(), 1);
    const ReportObject* o = current().object(view()->selection().first());
    // A new object is named in the office's language, and so are the panel's rows for it.
    QCOMPARE(o->name, name);
    // The name field and the status line show the same name the new object got.
    QCOMPARE(m_window->findChild<QLineEdit*>(QStringLiteral("objectName"))->text(), name);
    QVERIFY2(m_window->findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(name),
             qPrintable(m_window->findChild<QLabel*>(QStringLiteral("status"))->text()));
    // No text in the window may be in the other language.
    const QStringList foreign = testing::foreignTexts(m_window.get(), english);
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
    // The first band is the master band made for the new object, and its caption follows the
    // chosen language.
    QCOMPARE(view()->bandCaption(current().bands().first().type), english ? QStringLiteral("Master") : QStringLiteral("Ana bant"));
}

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
