/*
 * Turns a QLineEdit into a date box. The constructor gives the box an input mask built from the
 * locale's date format, adds a drop-down action whose button takes no focus, and filters the box's
 * keys so F4 and Alt+Down open the calendar. typedDate reads the masked text back, and showDate
 * writes a date in the same format. The calendar popup is built on first use; pick hides it and
 * only emits picked, so writing the chosen date into the box is left to the owner.
 */
#include "DatePicker.h"

#include "FieldLink.h"
#include "Prompt.h"
#include "StandardIcon.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Format.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {
// The mask's blank character: typedDate counts it to tell how many digits each part holds.
constexpr QChar kBlank = QLatin1Char('_');
}

DatePicker::DatePicker(QLineEdit* box) : m_box(box), m_format(fmt::dateFormat())
{
    m_box->setInputMask(inputMask(m_format));
    startEmptyMaskAtFront(m_box);
    m_button = m_box->addAction(ui::standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    // The button is for the mouse: Tab never stops on it.
    const QList<QObject*> shownIn = m_button->associatedObjects();
    // The line edit shows the action as a tool button, which is found among the action's
    // associated objects.
    for (QObject* object : shownIn) {
        if (auto* button = qobject_cast<QToolButton*>(object))
            button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_button, &QAction::triggered, this, &DatePicker::showPopup);
    // The filter sees the box's keys before QLineEdit handles them.
    m_box->installEventFilter(this);
}

QString DatePicker::inputMask(const QString& format)
{
    static const QString maskCharacters = QStringLiteral("AaNnXx90DdHhBb#><!\\[]{};");
    QString mask;
    for (const QChar c : format) {
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            // The mask character '9' takes a digit in each place of a day, month or year letter,
            // so "dd.MM.yyyy" gives "99.99.9999;_".
            mask += QLatin1Char('9');
        } else {
            // Characters that mask syntax would treat as commands are escaped, so they show as
            // themselves.
            if (maskCharacters.contains(c))
                mask += QLatin1Char('\\');
            mask += c;
        }
    }
    return mask + QLatin1Char(';') + kBlank;
}

void DatePicker::setButtonTexts(const QString& today, const QString& clear)
{
    m_todayText = today;
    m_clearText = clear;
    // The buttons exist only once buildPopup has run, and it makes both together; before that the
    // texts are only stored, and buildPopup reads them through todayText and clearText.
    if (m_today) {
        m_today->setText(today);
        m_clear->setText(clear);
    }
}

QString DatePicker::todayText() const
{
    return m_todayText.isEmpty() ? uiText(QStringLiteral("Bugun"), QStringLiteral("Today")) : m_todayText;
}

QString DatePicker::clearText() const
{
    return m_clearText.isEmpty() ? uiText(QStringLiteral("Temizle"), QStringLiteral("Clear")) : m_clearText;
}

QString DatePicker::text(const QDate& date) const
{
    return db::isZeroDate(date) ? QString() : date.toString(m_format);
}

void DatePicker::showDate(const QDate& date) { m_box->setText(text(date)); }

QDate DatePicker::typedDate() const
{
    // displayText shows the blank character in each place where no digit was typed, so it can be
    // counted.
    const QString shown = m_box->displayText();
    bool anyDigit = false;
    bool complete = true;
    // Each of day, month and year needs a digit; a year has two digits or four.
    for (int i = 0; i < m_format.size();) {
        const QChar part = m_format.at(i);
        int length = 1;
        while (i + length < m_format.size() && m_format.at(i + length) == part)
            ++length;
        if (part == QLatin1Char('d') || part == QLatin1Char('M') || part == QLatin1Char('y')) {
            const int digits = length - static_cast<int>(shown.mid(i, length).count(kBlank));
            anyDigit = anyDigit || digits > 0;
            // A year with one or three digits, as in "12.05.202_", is incomplete.
            if (digits == 0 || (part == QLatin1Char('y') && digits != 2 && digits != 4))
                complete = false;
        }
        i += length;
    }
    // A box without any digit counts as empty: an invalid date, not an error.
    if (!anyDigit)
        return QDate();
    // Incomplete text is not parsed; it falls through to the same error as text that
    // fmt::parseDate rejects.
    const QDate date = complete ? fmt::parseDate(m_box->text()) : QDate();
    if (!date.isValid())
        throw db::DbError(db::DbError::Reason::NotADate, QStringLiteral("'%1' is not a valid date").arg(shown), shown);
    return date;
}

void DatePicker::buildPopup()
{
    // A Qt::Popup frame closes on a click outside it and, being a child of the box, goes with it.
    m_popup = new QFrame(m_box, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    m_today = new QPushButton(todayText(), m_popup);
    m_clear = new QPushButton(clearText(), m_popup);
    for (QPushButton* b : {m_today, m_clear})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_today);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    // clicked covers a mouse click on a day; activated covers Enter or a double click.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePicker::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePicker::pick);
    connect(m_today, &QPushButton::clicked, this, [this] { pick(QDate::currentDate()); });
    // Clear picks an invalid date, which owners take as an empty box.
    connect(m_clear, &QPushButton::clicked, this, [this] { pick(QDate()); });
}

void DatePicker::showPopup()
{
    // A read-only or disabled box never opens the calendar, whether the button, a key or the owner
    // asks.
    if (m_box->isReadOnly() || !m_box->isEnabled())
        return;
    if (!m_popup)
        buildPopup();
    QDate shown;
    try {
        shown = typedDate();
    } catch (const db::DbError&) {
        // Half-typed text: the calendar starts on today, and the text stays until a day is picked.
    }
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());

    // The frame is sized first, so the placement below uses its real size.
    m_popup->adjustSize();
    const QSize size = m_popup->size();
    QPoint at = m_box->mapToGlobal(QPoint(0, m_box->height()));
    if (const QScreen* screen = m_box->screen()) {
        const QRect room = screen->availableGeometry();
        // A popup that would run past the bottom of the available screen area opens above the box:
        // a box whose bottom edge is at 1000 with a 250-pixel popup and an area ending at 1040
        // gets a popup ending at the box's top.
        if (at.y() + size.height() > room.bottom())
            at.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The popup is held inside the screen horizontally; if it is wider than the screen, the
        // left edge wins because max is applied last.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    // The calendar takes the focus, so the arrow keys move the day at once.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DatePicker::hidePopup()
{
    if (m_popup)
        m_popup->hide();
}

bool DatePicker::isPopupVisible() const { return m_popup && m_popup->isVisible(); }

void DatePicker::pick(const QDate& date)
{
    // The popup is hidden before the signal, so handlers already see isPopupVisible false.
    hidePopup();
    emit picked(date);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        // Returning true swallows the key, so the box itself never gets F4 or Alt+Down.
        if (key->key() == Qt::Key_F4 || altDown) {
            showPopup();
            return true;
        }
    }
    return false;
}

} // namespace ui
