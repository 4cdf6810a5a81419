/*
 * Builds a dialog around a BoardView with a period strip, a filter, counts and three side lists.
 * Choosing a contract or a free day stores the choice and closes the dialog with accept.
 * FormCreate loads the vehicles, late contracts and today's contracts once. setPeriodStart reads
 * each new period from m_data, merges the late contracts in and hands the result to the board. The
 * date picker, ComboBoxDonem and the board's Page Up and Page Down all go through setPeriodStart.
 * Printing and PDF share paintPages, and Ctrl+E exports CSV from the focused list or from the
 * board.
 */
#include "Filo_Tahtasi.h"

#include "BoardView.h"
#include "context/AppContext.h"
#include "controls/DateEdit.h"
#include "controls/FileDialog.h"
#include "controls/GridCsv.h"
#include "controls/Guard.h"
#include "data/DataModule.h"
#include "db/Format.h"
#include "db/UserError.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every cell of a side-list row carries the contract number under this role; the activation
// handler reads it from column 0.
constexpr int kNumberRole = Qt::UserRole + 1;

// Hour and minute only, with no date.
QString timeText(const QDateTime& at) { return at.time().toString(QStringLiteral("HH:mm")); }

// Read-only lists that select one whole row; Tab leaves the list instead of moving between cells,
// so the dialog's tab order holds.
QTableWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QTableWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setTabKeyNavigation(false);
    list->setAlternatingRowColors(true);
    return list;
}

} // namespace

// m_data reads through the data module's connection and uses the context's texts.
TFormFilo_Tahtasi::TFormFilo_Tahtasi(ctx::AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_data(context.DataModule1.ADOConnection1, context.texts())
{
    setObjectName(QStringLiteral("FormFilo_Tahtasi"));
    setWindowTitle(QStringLiteral("Filo_Tahtasi"));
    auto* box = new QVBoxLayout(this);

    // The period and the filter across the top, the counts at its right.
    auto* strip = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Tarih"), this);
    DateTimePicker1 = new ui::DateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setFixedWidth(130);
    dateLabel->setBuddy(DateTimePicker1);
    ComboBoxDonem = new QComboBox(this);
    ComboBoxDonem->setObjectName(QStringLiteral("ComboBoxDonem"));
    auto* filterLabel = new QLabel(QStringLiteral("Filo_Suz"), this);
    EditSuz = new QLineEdit(this);
    EditSuz->setObjectName(QStringLiteral("EditSuz"));
    EditSuz->setClearButtonEnabled(true);
    EditSuz->setFixedWidth(180);
    filterLabel->setBuddy(EditSuz);
    LabelSayilar = new QLabel(this);
    LabelSayilar->setObjectName(QStringLiteral("LabelSayilar"));
    LabelSayilar->setTextFormat(Qt::PlainText);
    {
        QFont f = LabelSayilar->font();
        f.setBold(true);
        LabelSayilar->setFont(f);
    }
    strip->addWidget(dateLabel);
    strip->addWidget(DateTimePicker1);
    strip->addWidget(ComboBoxDonem);
    strip->addSpacing(16);
    strip->addWidget(filterLabel);
    strip->addWidget(EditSuz);
    strip->addStretch(1);
    strip->addWidget(LabelSayilar);
    box->addLayout(strip);

    // The board, and beside it what needs doing: late contracts, today's outs and returns.
    auto* split = new QSplitter(Qt::Horizontal, this);
    board = new board::BoardView(split);
    board->setObjectName(QStringLiteral("BoardView"));
    auto* side = new QWidget(split);
    auto* sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(4, 0, 0, 0);
    auto caption = [&](const char* key) {
        auto* l = new QLabel(QLatin1String(key), side);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        sideBox->addWidget(l);
        return l;
    };
    // caption returns its label so this one can be coloured red.
    QLabel* lateCaption = caption("Filo_Gecikenler");
    {
        QPalette p = lateCaption->palette();
        p.setColor(QPalette::WindowText, QColor(200, 0, 0));
        lateCaption->setPalette(p);
    }
    GridGeciken = makeList(side, "GridGeciken");
    // GridGeciken gets twice the stretch of each of the other two lists.
    sideBox->addWidget(GridGeciken, 2);
    caption("Filo_Bugun_Cikis");
    GridCikis = makeList(side, "GridCikis");
    sideBox->addWidget(GridCikis, 1);
    caption("Filo_Bugun_Donus");
    GridDonus = makeList(side, "GridDonus");
    sideBox->addWidget(GridDonus, 1);
    split->addWidget(board);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({900, 420});
    box->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    ButtonYazdir = new QPushButton(QStringLiteral("Print"), this);
    ButtonYazdir->setObjectName(QStringLiteral("ButtonYazdir"));
    ButtonPdf = new QPushButton(QStringLiteral("Export to PDF"), this);
    ButtonPdf->setObjectName(QStringLiteral("ButtonPdf"));
    ButtonKapat = new QPushButton(QStringLiteral("Kapat"), this);
    ButtonKapat->setObjectName(QStringLiteral("ButtonKapat"));
    // Enter belongs to the board and the lists, never to a button.
    for (QPushButton* b : {ButtonYazdir, ButtonPdf, ButtonKapat})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonYazdir);
    buttons->addWidget(ButtonPdf);
    buttons->addStretch(1);
    buttons->addWidget(ButtonKapat);
    box->addLayout(buttons);

    // Tab runs from the period controls through the filter to the board, then the side lists, then
    // the buttons.
    setTabOrder(DateTimePicker1, ComboBoxDonem);
    setTabOrder(ComboBoxDonem, EditSuz);
    setTabOrder(EditSuz, board);
    setTabOrder(board, GridGeciken);
    setTabOrder(GridGeciken, GridCikis);
    setTabOrder(GridCikis, GridDonus);
    setTabOrder(GridDonus, ButtonYazdir);
    setTabOrder(ButtonYazdir, ButtonPdf);
    setTabOrder(ButtonPdf, ButtonKapat);

    connect(board, &board::BoardView::contractActivated, this, &TFormFilo_Tahtasi::chooseContract);
    connect(board, &board::BoardView::dayActivated, this, &TFormFilo_Tahtasi::chooseDay);
    connect(board, &board::BoardView::periodStep, this, [this](int direction) {
        const QDate first = board->periodStart();
        ui::guarded(this, [&] {
            // Month mode steps one calendar month; otherwise the step is the current period
            // length. qint64 matches the argument type of addDays.
            setPeriodStart(ComboBoxDonem->currentIndex() == 1 ? first.addMonths(direction)
                                                              : first.addDays(qint64(direction) * periodDays()));
        });
    });
    connect(DateTimePicker1, &ui::DateEdit::dateChanged, this, [this](const QDate& d) {
        // Skips the date the board already starts on. setPeriodStart sets the picker under a
        // signal blocker, so it never re-enters this handler.
        if (d.isValid() && d != board->periodStart())
            ui::guarded(this, [&] { setPeriodStart(d); });
    });
    connect(ComboBoxDonem, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded(this, [this] { setPeriodStart(board->periodStart()); }); });
    connect(EditSuz, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Enter or Down in the filter goes to the board, where the arrows go on.
    EditSuz->installEventFilter(this);
    for (QTableWidget* list : {GridGeciken, GridCikis, GridDonus}) {
        connect(list, &QTableWidget::activated, this, [this, list](const QModelIndex& index) {
            // Any cell activates its row; a missing column-0 item or a number of 0 or less does
            // nothing.
            const qint64 number =
                list->item(index.row(), 0) ? list->item(index.row(), 0)->data(kNumberRole).toLongLong() : 0;
            if (number > 0)
                chooseContract(number);
        });
    }
    connect(ButtonKapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonPdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(ButtonYazdir, &QPushButton::clicked, this, [this] { printBoard(); });
    auto* csv = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(csv, &QShortcut::activated, this, [this] { exportList(); });
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, [this] { printBoard(); });

    // exportPdf asks for the target path through this member, suggesting windowTitle().pdf; an
    // empty answer cancels the export.
    choosePdfFile = [this](const QString& suggested) {
        const ui::Lookup lookup = [this](const QString& key) { return m_context.Ceviri_Bul(key); };
        return ui::chooseFile(this, lookup, text("Export to PDF"), suggested, QStringLiteral("PDF (*.pdf)"), true);
    };

    // FormCreate runs inside ui::guarded, and the board then takes focus so the arrow keys work at
    // once.
    ui::guarded(this, [this] { FormCreate(); });
    resize(1280, 720);
    board->setFocus(Qt::OtherFocusReason);
}

TFormFilo_Tahtasi::~TFormFilo_Tahtasi() = default;

// Looks the key up through the context's Ceviri_Bul, reading it as Latin-1.
QString TFormFilo_Tahtasi::text(const char* key) const { return m_context.Ceviri_Bul(QLatin1String(key)); }

void TFormFilo_Tahtasi::FormCreate()
{
    // Form_Cevir runs first; the board captions and list headers then come from text().
    m_context.Form_Cevir(this);
    board->setCaptions(text("Plaka"), text("Marka") + QStringLiteral(" / ") + text("Tipi"));
    {
        // Blocked so that adding the first item does not fire currentIndexChanged and load a
        // period before the vehicles are set.
        const QSignalBlocker quiet(ComboBoxDonem);
        ComboBoxDonem->addItem(text("Filo_Iki_Hafta"));
        ComboBoxDonem->addItem(text("Filo_Bir_Ay"));
    }
    GridGeciken->setColumnCount(5);
    GridGeciken->setHorizontalHeaderLabels(
        {text("Soz_No"), text("Plaka"), text("Kiralayan"), text("Telefon"), text("Filo_Gecikme_Gun")});
    for (QTableWidget* list : {GridCikis, GridDonus}) {
        list->setColumnCount(5);
        list->setHorizontalHeaderLabels(
            {text("Soz_No"), text("Plaka"), text("Kiralayan"), text("Saat"), text("Durum")});
    }

    // One clock reading serves the board's now, the late read and today's counts and lists.
    const QDateTime now = m_context.clock();
    board->setNow(now);
    m_allVehicles = m_data.readVehicles();
    m_late = m_data.readLate(now);
    // Today's contracts, with the late ones merged in, feed both the counts and the side lists.
    QList<board::Rental> today = m_data.readPeriod(now.date(), 1);
    board::mergeLate(today, m_late, now.date(), 1, now);
    m_counts = board::countToday(m_allVehicles, today, now);
    showCounts();
    fillTodayLists(today);
    // The vehicles go in before setPeriodStart, so its relayout lays out rows for them.
    board->setVehicles(m_allVehicles);
    {
        const QSignalBlocker quiet(DateTimePicker1);
        DateTimePicker1->setDate(now.date());
    }
    // setPeriodStart keeps the board's current day, which is 0 here, so the period opens on today.
    setPeriodStart(now.date());
    // Start on today's column.
    board->setCurrentCell(0, 0);
}

int TFormFilo_Tahtasi::periodDays() const { return daysFrom(board->periodStart()); }

// With index 1 and a start on day 1 of a 30-day month this gives 30; any other index, or an
// invalid start, gives 14.
int TFormFilo_Tahtasi::daysFrom(const QDate& first) const
{
    // A month runs to the same day of the next month.
    return ComboBoxDonem->currentIndex() == 1 && first.isValid() ? int(first.daysTo(first.addMonths(1))) : 14;
}

void TFormFilo_Tahtasi::setPeriodStart(const QDate& first)
{
    if (!first.isValid())
        return;
    // The cursor day is read before the new period goes in and is clamped below, e.g. day 20
    // becomes 13 when switching to 14 days.
    const int day = board->currentDay();
    const int days = daysFrom(first);
    {
        const QSignalBlocker quiet(DateTimePicker1);
        DateTimePicker1->setDate(first);
    }
    QList<board::Rental> rentals = m_data.readPeriod(first, days);
    // m_late, read once in FormCreate, is merged into every period's contracts using a fresh clock
    // reading.
    board::mergeLate(rentals, m_late, first, days, m_context.clock());
    board->setPeriod(first, days, rentals);
    // The row is kept, so a new period leaves the cursor on the same vehicle.
    board->setCurrentCell(board->currentRow(), std::min(day, days - 1));
}

void TFormFilo_Tahtasi::applyFilter()
{
    // Spaces around the filter are ignored; setVehicles keeps the cursor on its plate if that
    // vehicle is still shown.
    const QString typed = EditSuz->text().trimmed();
    QList<board::Vehicle> shown;
    for (const board::Vehicle& v : std::as_const(m_allVehicles)) {
        if (board::matchesFilter(v, typed))
            shown << v;
    }
    board->setVehicles(shown);
}

void TFormFilo_Tahtasi::showCounts()
{
    // Each translated text takes its count through %1, and the four parts are joined by three
    // spaces.
    LabelSayilar->setText(
        QStringList {text("Filo_Kirada").arg(m_counts.onRent), text("Filo_Rezerve").arg(m_counts.reserved),
                     text("Filo_Geciken").arg(m_counts.late), text("Filo_Bos").arg(m_counts.freeToday)}
            .join(QStringLiteral("   ")));
}

void TFormFilo_Tahtasi::fillTodayLists(const QList<board::Rental>& today)
{
    const QDateTime now = m_context.clock();
    auto put = [](QTableWidget* list, const board::Rental& r, const QStringList& cells) {
        const int row = list->rowCount();
        list->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setData(kNumberRole, r.number);
            list->setItem(row, c, item);
        }
    };
    // Each list is emptied before it is refilled, so a second call does not duplicate rows.
    GridGeciken->setRowCount(0);
    for (const board::Rental& r : std::as_const(m_late))
        put(GridGeciken, r, {QString::number(r.number), r.plate, r.renter, r.phone, QString::number(r.daysLate(now))});
    GridCikis->setRowCount(0);
    GridDonus->setRowCount(0);
    for (const board::Rental& r : today) {
        // A contract that goes out today and is OnRent and due back today lands in both GridCikis
        // and GridDonus.
        if (r.out.date() == now.date() && r.state != board::RentalState::Returned)
            put(GridCikis, r, {QString::number(r.number), r.plate, r.renter, timeText(r.out), r.stateText});
        if (r.back.date() == now.date() && r.state == board::RentalState::OnRent)
            put(GridDonus, r, {QString::number(r.number), r.plate, r.renter, timeText(r.back), r.stateText});
    }
    for (QTableWidget* list : {GridGeciken, GridCikis, GridDonus}) {
        list->resizeColumnsToContents();
        if (list->rowCount() > 0)
            list->setCurrentCell(0, 0);
    }
}

// Stores the chosen contract number and closes the dialog as accepted.
void TFormFilo_Tahtasi::chooseContract(qint64 number)
{
    m_choice = Choice::Contract;
    m_chosenContract = number;
    accept();
}

void TFormFilo_Tahtasi::chooseDay(const QString& plate, const QDate& day)
{
    // Stores the plate and date of a free day and closes the dialog as accepted.
    m_choice = Choice::NewContract;
    m_chosenPlate = plate;
    m_chosenDay = day;
    accept();
}

bool TFormFilo_Tahtasi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditSuz && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys move focus to the board and are consumed, so the line edit never sees them;
        // other keys pass on as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            board->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFilo_Tahtasi::exportList()
{
    const ui::Lookup lookup = [this](const QString& key) { return m_context.Ceviri_Bul(key); };
    QWidget* focused = QApplication::focusWidget();
    for (QTableWidget* list : {GridGeciken, GridCikis, GridDonus}) {
        // A list counts as focused when it or one of its children, such as its viewport, holds
        // focus; all of its columns then go to CSV.
        if (focused == list || (focused && list->isAncestorOf(focused))) {
            QList<int> columns;
            for (int c = 0; c < list->columnCount(); ++c)
                columns << c;
            ui::exportCsv(*list, *list->model(), columns, lookup);
            return;
        }
    }
    // The board itself: a row a vehicle, a column a day holding the contracts on it.
    const int days = board->periodDays();
    QStandardItemModel model(0, 3 + days);
    QStringList heads {text("Plaka"), text("Marka"), text("Tipi")};
    for (int d = 0; d < days; ++d)
        heads << fmt::date(board->periodStart().addDays(d));
    model.setHorizontalHeaderLabels(heads);
    for (int r = 0; r < board->vehicles().size(); ++r) {
        const board::Vehicle& v = board->vehicles()[r];
        QList<QStandardItem*> row {new QStandardItem(v.plate), new QStandardItem(v.make), new QStandardItem(v.type)};
        QList<QStringList> cells(days);
        for (const board::BoardView::Bar& b : board->barsOf(r)) {
            // A bar marks each day it touches: from 2.5 to 4.2 marks days 2, 3 and 4, but from 2.5
            // to 4.0 only days 2 and 3. Contracts sharing a day are joined by spaces in lane
            // order.
            for (int d = int(b.from); d < days && d < b.to; ++d)
                cells[d] << QString::number(b.rental.number);
        }
        for (const QStringList& c : std::as_const(cells))
            row << new QStandardItem(c.join(QLatin1Char(' ')));
        model.appendRow(row);
    }
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns << c;
    ui::exportCsv(*board, model, columns, lookup);
}

void TFormFilo_Tahtasi::paintPages(QPagedPaintDevice& device)
{
    // A4 landscape with 10 mm margins, set before the painter begins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    QPainter p;
    // A device that cannot begin painting raises db::FileError.
    if (!p.begin(&device))
        throw db::FileError(text("%1: cannot be written (%2)").arg(windowTitle(), QString()));
    // Drawn as on a screen of 96 dots an inch, so the board's fonts keep their size on paper.
    const double scale = device.logicalDpiY() / 96.0;
    p.scale(scale, scale);
    // The page is measured in 96-dpi units: at 192 dpi the scale is 2, so a device width of 2000
    // becomes 1000.
    const QRectF page(0, 0, device.width() / scale, device.height() / scale);
    const QString title = windowTitle() + QStringLiteral("  ·  ") + fmt::date(board->periodStart())
                          + QStringLiteral(" – ") + fmt::date(board->periodStart().addDays(board->periodDays() - 1));
    // Space above the board for the title line, drawn at 0 and 22 high, and the counts line, drawn
    // at 22 and 18 high.
    constexpr double kTitle = 44;
    const int rows = int(board->vehicles().size());
    int row = 0;
    // A do-while, so even with no vehicles one page with the title and the board header is
    // produced.
    do {
        QFont big = p.font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() + 2);
        p.setFont(big);
        p.setPen(Qt::black);
        p.drawText(QRectF(page.left(), page.top(), page.width(), 22), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(board->font());
        p.drawText(QRectF(page.left(), page.top() + 22, page.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   LabelSayilar->text());
        // The rows that fit under the header; at least one, however tall.
        const double room = page.height() - kTitle - 40;
        double used = 0;
        int last = row;
        // For example, room 600 with 80-high rows takes 7 rows (560), since an eighth would make
        // 640.
        while (last < rows && (last == row || used + board->rowHeight(last) <= room)) {
            used += board->rowHeight(last);
            ++last;
        }
        // render draws rows row to last - 1, with the board header at the top of the area below
        // the title.
        board->render(p, QRectF(page.left(), page.top() + kTitle, page.width(), page.height() - kTitle), row, last - 1);
        row = last;
        // A new page starts only while rows remain, so no blank page trails.
        if (row < rows)
            device.newPage();
    } while (row < rows);
}

void TFormFilo_Tahtasi::exportPdf()
{
    ui::guarded(this, [this] {
        const QString path = choosePdfFile(windowTitle() + QStringLiteral(".pdf"));
        if (path.isEmpty())
            return;
        {
            // The writer lives only in this block, so it is destroyed before the file size is
            // checked below.
            QPdfWriter writer(path);
            // At 96 dpi, paintPages draws at a scale of 1.
            writer.setResolution(96);
            writer.setTitle(windowTitle());
            writer.setCreator(QStringLiteral("MOTAVEK"));
            paintPages(writer);
        }
        // The writer says nothing of a failed write: look for the file it should have left.
        if (QFileInfo(path).size() <= 0)
            throw db::FileError(text("%1: cannot be written (%2)").arg(QDir::toNativeSeparators(path), QString()));
    });
}

void TFormFilo_Tahtasi::printBoard()
{
    ui::guarded(this, [this] {
        // Screen-resolution mode; paintPages still scales by the printer's logical dpi against 96.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialog(&printer, this);
        // A cancelled dialog prints nothing.
        if (dialog.exec() != QDialog::Accepted)
            return;
        paintPages(printer);
    });
}
