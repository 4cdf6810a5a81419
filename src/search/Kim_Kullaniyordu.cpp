/*
 * The window finds which rentals had a plate on a given day, and at a given time when one is
 * typed. listHolders checks the inputs in a fixed order (the typed date, then the plate, the day
 * and the time), asks search::whoHadIt, and fillList rebuilds the table from m_holders and selects
 * the first row. Row r of the table is always m_holders[r], because fillList builds both together
 * and sorting is never turned on; showDetail and choose rely on this. An event filter on the three
 * boxes and the list handles Enter, Up and Down.
 */
#include "Kim_Kullaniyordu.h"

#include "context/AppContext.h"
#include "controls/DateEdit.h"
#include "controls/FieldLink.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"
#include "data/DataModule.h"
#include "db/Format.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each cell carries its contract number under this role, in addition to the text it shows.
constexpr int kNumberRole = Qt::UserRole + 1;

// The words the list and the messages use, read once with the window's translation.
const char* const kTextKeys[] = {"Soz_No",       "Durum",   "Cikis",         "Donus",           "Kiralayan",
                                 "Surucu1",      "2_Sofor", "Kim_Teslim",    "Kim_Rezervasyon", "Kim_Donus_Yok",
                                 "Kim_Bulunan",  "Kim_Yok", "Kim_Plaka_Bos", "Kim_Tarih_Bos",   "Gecersiz_Saat",
                                 "TC_Kimlik_No", "Telefon", "Diger_Telefon", "Adres",           "Ehliyet_No"};

// Return or keypad Enter counts only with no modifier other than the keypad flag, so Shift+Enter
// or Ctrl+Enter falls through to the default handling.
bool isEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A moment as the list shows it: the date, and its time when the contract has one.
QString momentText(const QDateTime& at, bool timed)
{
    if (!at.isValid())
        return QString();
    // Example: a timed moment shows as the date, a space and the time; an untimed one shows only
    // the date, even when its QDateTime holds a time.
    return timed ? fmt::date(at.date()) + QLatin1Char(' ') + fmt::time(at.time()) : fmt::date(at.date());
}

// Lines of a cell, the empty ones left out.
QString lines(const QStringList& parts)
{
    // Example: {"Ali ", "", " 555"} becomes "Ali\n555", so a missing value leaves no blank line in
    // a cell.
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace

TFormKim_Kullaniyordu::TFormKim_Kullaniyordu(ctx::AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormKim_Kullaniyordu"));
    setWindowTitle(QStringLiteral("Kim_Kullaniyordu"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);

    // The question across the top: plate, day, time.
    auto* question = new QHBoxLayout;
    question->setSpacing(6);
    auto* plateLabel = new QLabel(QStringLiteral("Plaka"), this);
    plateBox = new QLineEdit(this);
    plateBox->setObjectName(QStringLiteral("EditPlaka"));
    plateBox->setFixedWidth(150);
    plateBox->setMaxLength(255);
    plateLabel->setBuddy(plateBox);
    auto* dayLabel = new QLabel(QStringLiteral("Tarih"), this);
    dayBox = new ui::DateEdit(this);
    dayBox->setObjectName(QStringLiteral("DateEditTarih"));
    dayBox->setFixedWidth(130);
    dayLabel->setBuddy(dayBox);
    auto* timeLabel = new QLabel(QStringLiteral("Saat"), this);
    timeBox = new QLineEdit(this);
    timeBox->setObjectName(QStringLiteral("EditSaat"));
    // The mask shows '_' for each untyped place; typedTime relies on that '_' to tell a half-typed
    // time from a full one.
    timeBox->setInputMask(QStringLiteral("99:99;_"));
    ui::startEmptyMaskAtFront(timeBox);
    timeBox->setFixedWidth(70);
    timeLabel->setBuddy(timeBox);
    auto* wholeDay = new QLabel(QStringLiteral("Kim_Butun_Gun"), this);
    wholeDay->setObjectName(QStringLiteral("LabelButunGun"));
    wholeDay->setEnabled(false); // a hint, read in grey
    findButton = new QPushButton(ui::standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Kim_Bul"), this);
    findButton->setObjectName(QStringLiteral("ButtonBul"));
    question->addWidget(plateLabel);
    question->addWidget(plateBox);
    question->addSpacing(12);
    question->addWidget(dayLabel);
    question->addWidget(dayBox);
    question->addSpacing(12);
    question->addWidget(timeLabel);
    question->addWidget(timeBox);
    question->addWidget(wholeDay);
    question->addSpacing(12);
    question->addWidget(findButton);
    question->addStretch(1);
    box->addLayout(question);

    // Seven columns, matching the seven header captions set after translation and the seven cells
    // fillList builds for each row.
    list = new QTableWidget(0, 7, this);
    list->setObjectName(QStringLiteral("GridKullanan"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTabKeyNavigation(false);
    list->setWordWrap(true);
    list->verticalHeader()->hide();
    // Rows grow to fit their content, because the cells hold several lines joined by '\n'.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {70, 160, 120, 120, 210, 180, 150};
    for (int c = 0; c < 7; ++c)
        list->setColumnWidth(c, widths[c]);
    box->addWidget(list, 1);

    resultLabel = new QLabel(this);
    resultLabel->setObjectName(QStringLiteral("LabelSonuc"));
    resultLabel->setTextFormat(Qt::PlainText);
    {
        QFont f = resultLabel->font();
        f.setBold(true);
        resultLabel->setFont(f);
    }
    box->addWidget(resultLabel);
    // The chosen row's people in full: what a notice to the authority asks for.
    detailLabel = new QLabel(this);
    detailLabel->setObjectName(QStringLiteral("LabelAyrinti"));
    detailLabel->setTextFormat(Qt::PlainText);
    detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLabel->setWordWrap(true);
    // Room for the four lines showDetail writes: the contract, the renter, the first driver and
    // the second driver.
    detailLabel->setMinimumHeight(4 * fontMetrics().lineSpacing());
    detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detailLabel->setFrameShape(QFrame::StyledPanel);
    detailLabel->setMargin(4);
    box->addWidget(detailLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton = new QPushButton(ui::standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("BitBtnOK"));
    cancelButton = new QPushButton(ui::standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("İptal"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtnCancel"));
    // Enter belongs to the boxes and the list; on a button it presses that button only.
    for (QPushButton* b : {findButton, okButton, cancelButton}) {
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    box->addLayout(buttons);

    // Tab moves down the question row, then into the list, then to the buttons.
    QWidget* chain[] = {plateBox, dayBox, timeBox, findButton, list, okButton, cancelButton};
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    // Only the boxes and the list are filtered; the buttons are not, so Enter on a button presses
    // that button instead of running a search.
    for (QWidget* w : {static_cast<QWidget*>(plateBox), static_cast<QWidget*>(dayBox), static_cast<QWidget*>(timeBox),
                       static_cast<QWidget*>(list)})
        w->installEventFilter(this);

    connect(findButton, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { listHolders(); }); });
    connect(okButton, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &QTableWidget::doubleClicked, this, [this] { choose(); });
    connect(list, &QTableWidget::currentCellChanged, this, [this] { showDetail(); });

    ui::guarded(this, [this] {
        const i18n::Translator::Pass pass(m_context.translator());
        m_context.Form_Cevir(this);
        // Every key is looked up once here, while the translation is in place; text() falls back
        // to the key itself for any word missing from m_texts.
        for (const char* key : kTextKeys)
            m_texts.insert(QLatin1String(key), m_context.Ceviri_Bul(QLatin1String(key)));
        list->setHorizontalHeaderLabels({text("Soz_No"), text("Durum"), text("Cikis"), text("Donus"), text("Kiralayan"),
                                         text("Surucu1"), text("2_Sofor")});
        // Each caption whole, in either language.
        for (int c = 0; c < list->columnCount(); ++c)
            list->setColumnWidth(c, std::max(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c) + 8));
        // The day box starts on today's date by the context's clock.
        dayBox->setDate(m_context.clock().date());
    });
    resize(1110, 480);
    plateBox->setFocus(Qt::OtherFocusReason);
}

QString TFormKim_Kullaniyordu::text(const char* key) const
{
    // A key never loaded returns itself, so a missing word shows its key instead of an empty
    // caption.
    return m_texts.value(QLatin1String(key), QLatin1String(key));
}

void TFormKim_Kullaniyordu::warn(const QString& message, QWidget* box)
{
    ui::prompts().message(this, windowTitle(), message, ui::Icon::Warning);
    // After the message, the focus goes back to the box at fault, and a line edit's text is
    // selected so the next typing replaces it.
    box->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
}

bool TFormKim_Kullaniyordu::typedTime(QTime* time)
{
    // displayText keeps the mask's '_' placeholders while text() drops them, so the checks read
    // displayText and the parse reads text().
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString shown = timeBox->displayText();
    *time = QTime();
    // No digit at all means an empty box: the time stays invalid and the search covers the whole
    // day.
    if (!shown.contains(digit))
        return true; // empty: the whole day
    // Any '_' left means the time is half typed, for example "1_:__", which counts as no time; a
    // full text is parsed and may still be rejected.
    const QTime t = shown.contains(QLatin1Char('_')) ? QTime() : fmt::parseTime(timeBox->text());
    if (!t.isValid()) {
        warn(text("Gecersiz_Saat").arg(shown), timeBox);
        return false;
    }
    *time = t;
    return true;
}

bool TFormKim_Kullaniyordu::listHolders()
{
    // The date box takes its typed text first; if that text is no date, the box has already told
    // the clerk, so no second warning is given.
    if (!dayBox->commit())
        return false; // a text that is no date: said, the focus is back in the box
    if (plateBox->text().trimmed().isEmpty()) {
        warn(text("Kim_Plaka_Bos"), plateBox);
        return false;
    }
    if (!dayBox->date().isValid()) {
        warn(text("Kim_Tarih_Bos"), dayBox);
        return false;
    }
    QTime time;
    if (!typedTime(&time))
        return false;
    // The plate goes to whoHadIt as typed, untrimmed; the result replaces m_holders completely, so
    // the previous search's rows are gone.
    m_holders = search::whoHadIt(m_context.DataModule1.ADOConnection1, m_context.texts(), plateBox->text(),
                                 dayBox->date(), time);
    fillList();
    return true;
}

void TFormKim_Kullaniyordu::fillList()
{
    // Clearing to zero rows first deletes every old item, so no cell from a longer previous result
    // is left behind.
    list->setRowCount(0);
    list->setRowCount(int(m_holders.size()));
    for (int r = 0; r < m_holders.size(); ++r) {
        const search::Holder& h = m_holders[r];
        QStringList notes;
        if (h.isHandOver())
            notes << text("Kim_Teslim").arg(fmt::time(h.handOverAt.time()));
        if (h.isReservation())
            notes << text("Kim_Rezervasyon");
        if (!h.backKnown)
            notes << text("Kim_Donus_Yok");
        // Only non-blank phones are kept, joined by " / "; with both blank the cell gets no phone
        // line.
        const QString phones = QStringList {h.renterPhone, h.workPhone}
                                   .filter(QRegularExpression(QStringLiteral("\\S")))
                                   .join(QStringLiteral(" / "));
        const QStringList cells {QString::number(h.number),
                                 lines({h.stateText, notes.join(QLatin1Char('\n'))}),
                                 momentText(h.out, h.outTimed),
                                 momentText(h.back, h.backTimed),
                                 lines({h.renter, h.renterId, phones}),
                                 lines({h.driver, h.driverId}),
                                 lines({h.driver2, h.driver2Id})};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setData(kNumberRole, h.number);
            item->setTextAlignment((c == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            // Only the state column is coloured, with the fill for the rental's state.
            if (c == 1)
                item->setBackground(ui::timeline::stateFill(h.state));
            // A hand-over row has its number and state in bold, so it stands out from ordinary
            // rentals.
            if (h.isHandOver() && c <= 1) {
                QFont f = list->font();
                f.setBold(true);
                item->setFont(f);
            }
            list->setItem(r, c, item);
        }
    }
    // With no rentals found, the message names the trimmed plate, and the detail from an earlier
    // search is cleared.
    if (m_holders.isEmpty()) {
        resultLabel->setText(text("Kim_Yok").arg(plateBox->text().trimmed()));
        detailLabel->clear();
        return;
    }
    resultLabel->setText(text("Kim_Bulunan").arg(m_holders.size()));
    // showDetail is also called directly, so the detail label always matches row 0 after a new
    // search.
    list->setCurrentCell(0, 0);
    showDetail();
}

void TFormKim_Kullaniyordu::showDetail()
{
    const int r = list->currentRow();
    // During setRowCount(0) the current row becomes -1, which lands here and clears the label; the
    // upper bound keeps the index inside m_holders.
    if (r < 0 || r >= m_holders.size()) {
        detailLabel->clear();
        return;
    }
    const search::Holder& h = m_holders[r];
    // A person with neither a name nor an identity number gives an empty string, which lines()
    // then leaves out; otherwise the result is the caption, ": ", the name, then ", " with the
    // identity caption and number, then ", " with the extra details.
    auto person = [this](const QString& caption, const QString& name, const QString& id, const QString& more) {
        if (name.trimmed().isEmpty() && id.trimmed().isEmpty())
            return QString();
        QString line = caption + QStringLiteral(": ") + name.trimmed();
        if (!id.trimmed().isEmpty())
            line += QStringLiteral(", ") + text("TC_Kimlik_No") + QLatin1Char(' ') + id.trimmed();
        return more.isEmpty() ? line : line + QStringLiteral(", ") + more;
    };
    QStringList phones;
    if (!h.renterPhone.trimmed().isEmpty())
        phones << text("Telefon") + QLatin1Char(' ') + h.renterPhone.trimmed();
    if (!h.workPhone.trimmed().isEmpty())
        phones << text("Diger_Telefon") + QLatin1Char(' ') + h.workPhone.trimmed();
    QStringList renterMore = phones;
    if (!h.renterAddress.trimmed().isEmpty())
        renterMore << text("Adres") + QLatin1Char(' ') + h.renterAddress.simplified();
    const QString licence = h.driverLicence.trimmed().isEmpty()
                                ? QString()
                                : text("Ehliyet_No") + QLatin1Char(' ') + h.driverLicence.trimmed();
    // The first line is the contract caption and number, a dot, then the plate, make and type.
    detailLabel->setText(
        lines({QStringLiteral("%1 %2 · %3 %4 %5").arg(text("Soz_No")).arg(h.number).arg(h.plate, h.make, h.type),
               person(text("Kiralayan"), h.renter, h.renterId, renterMore.join(QStringLiteral(", "))),
               person(text("Surucu1"), h.driver, h.driverId, licence),
               person(text("2_Sofor"), h.driver2, h.driver2Id, QString())}));
}

void TFormKim_Kullaniyordu::choose()
{
    const int r = list->currentRow();
    // An empty list, or a list with no row selected, leaves the window open with nothing chosen.
    if (r < 0 || r >= m_holders.size())
        return; // nothing listed, or no row selected: nothing to open
    m_chosen = m_holders[r].number;
    accept();
}

bool TFormKim_Kullaniyordu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == list) {
        if (isEnter(key)) {
            choose();
            return true;
        }
        // Up from the first row goes back to the question.
        if (key->key() == Qt::Key_Up && list->currentRow() <= 0) {
            timeBox->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (isEnter(key)) {
        // The date box takes its typed date first; a text that is no date stops here.
        ui::guarded(this, [this] { listHolders(); });
        return true;
    }
    // Down without Alt moves into the list, except while the date box's popup is open, so the
    // popup keeps its own arrow keys.
    if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier)
        && !(watched == dayBox && dayBox->isPopupVisible())) {
        // With an empty list the focus stays put, but Down is still consumed so the box does not
        // handle it.
        if (list->rowCount() > 0) {
            list->setFocus(Qt::TabFocusReason);
            if (list->currentRow() < 0)
                list->setCurrentCell(0, 0);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
