/*
 * Builds the extend dialog: a date box and a masked time box filled with the present return, with
 * an extend button whose click runs accept() and a cancel button that rejects. accept() calls
 * take(), which checks the date, the time as shown, and the order against the rental's out and
 * present return. Only when all checks pass are m_date and m_time set and the dialog closed as
 * Accepted. Each refusal shows a message and puts the focus back into a box, so the window stays
 * open. Texts start as language keys until m_context.Form_Cevir translates the window.
 */
#include "Uzat.h"

#include "context/AppContext.h"
#include "controls/DateEdit.h"
#include "controls/FieldLink.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"
#include "db/DbError.h"
#include "db/Format.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A box whose whole text is selected whenever it takes the focus, so what is typed replaces
// the date or time shown, however the focus came.
template <typename Box>
class WholeBox : public Box {
public:
    using Box::Box;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        Box::focusInEvent(event);
        // Selecting after the base handler runs means its cursor placement cannot undo the
        // selection.
        Box::selectAll();
    }
};

} // namespace

TFormUzat::TFormUzat(ctx::AppContext& context, const Rental& rental, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context),
      m_rental(rental)
{
    setObjectName(QStringLiteral("FormUzat"));
    setWindowTitle(QStringLiteral("Uzat_Baslik"));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Uzat_Baslik"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    box->addWidget(title);
    // Filled in once translated: the present return, which the new one replaces.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    box->addWidget(Label1);

    DateEdit1 = new WholeBox<ui::DateEdit>(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFixedWidth(120);
    DateEdit1->setDate(rental.back);
    TimeEdit1 = new WholeBox<QLineEdit>(this);
    TimeEdit1->setObjectName(QStringLiteral("TimeEdit1"));
    // Blank positions show as '_', which is how take() tells a partly typed time from a full one.
    TimeEdit1->setInputMask(QStringLiteral("99:99;_"));
    TimeEdit1->setFixedWidth(60);
    // With no valid return time the box stays empty, so take() reads no time unless one is typed.
    if (rental.backTime.isValid())
        TimeEdit1->setText(fmt::time(rental.backTime));
    ui::startEmptyMaskAtFront(TimeEdit1);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(DateEdit1);
    line->addWidget(TimeEdit1);
    line->addStretch(1);
    auto* label = new QLabel(QStringLiteral("Uzat_Yeni_Donus"), this);
    label->setBuddy(DateEdit1);
    form->addRow(label, line);
    box->addLayout(form);

    BitBtn1 = new QPushButton(ui::standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Uzat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(ui::standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Iptal"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter in either box extends; only the extend button is ever the default.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    box->addSpacing(4);
    box->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormUzat::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    ui::setTabChain(this, {DateEdit1, TimeEdit1, BitBtn1, BitBtn2});
    ui::guarded(this, [this] {
        m_context.Form_Cevir(this);
        // Label1 is filled in the same guarded step as the translation, so its text comes from the
        // translated key; with no return date the placeholder gets an empty text.
        Label1->setText(m_context.Ceviri_Bul(QStringLiteral("Uzat_Simdiki"))
                            .arg(m_rental.back.isValid() ? dayText(m_rental.back, m_rental.backTime) : QString()));
    });
    // The width is fixed at 380, and the height is whichever is larger of the size hint and the
    // minimum size hint.
    setFixedSize(QSize(380, sizeHint().height()).expandedTo(QSize(380, minimumSizeHint().height())));
    DateEdit1->setFocus(Qt::OtherFocusReason);
}

QString TFormUzat::dayText(const QDate& date, const QTime& time)
{
    return time.isValid() ? fmt::date(date) + QLatin1Char(' ') + fmt::time(time) : fmt::date(date);
}

void TFormUzat::refuse(const QString& text, QWidget* box)
{
    ui::prompts().message(this, m_context.Ceviri_Bul(QStringLiteral("Uzat_Baslik")), text, ui::Icon::Warning);
    box->setFocus(Qt::OtherFocusReason);
}

bool TFormUzat::take()
{
    // A date that is no date has been said by the box, which keeps the focus.
    if (!DateEdit1->commit())
        return false;
    const QDate date = DateEdit1->date();
    if (!date.isValid()) {
        refuse(m_context.Ceviri_Bul(QStringLiteral("Uyari_Tarih_Bos")), DateEdit1);
        return false;
    }
    QTime time;
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString shownTime = TimeEdit1->displayText();
    // A time is read only when a digit shows: an all-blank box leaves `time` invalid, meaning no
    // time. For example, "18:__" has a digit and a '_', so it is refused.
    if (shownTime.contains(digit)) {
        time = fmt::parseTime(TimeEdit1->text());
        if (shownTime.contains(QLatin1Char('_')) || !time.isValid()) {
            db::DbError e(db::DbError::Reason::NotATime, QStringLiteral("'%1' is not a valid time").arg(shownTime),
                          shownTime);
            e.setSubject(ui::controlCaption(DateEdit1));
            ui::prompts().error(this, ui::errorText(e));
            TimeEdit1->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // Compared to the minute where both sides carry a time, else by the day.
    const auto before = [](const QDate& d1, const QTime& t1, const QDate& d2, const QTime& t2) {
        if (d1 != d2)
            return d1 < d2;
        return t1.isValid() && t2.isValid() && QTime(t1.hour(), t1.minute()) < QTime(t2.hour(), t2.minute());
    };
    const QString chosen = dayText(date, time);
    if (m_rental.out.isValid() && before(date, time, m_rental.out, m_rental.outTime)) {
        refuse(m_context.Ceviri_Bul(QStringLiteral("Uzat_Cikistan_Once"))
                   .arg(chosen, dayText(m_rental.out, m_rental.outTime)),
               DateEdit1);
        return false;
    }
    // The new return must be strictly after the present one. With a return of 10.05 18:00,
    // choosing 10.05 with no time is refused (not before), while 10.05 19:00 passes.
    if (m_rental.back.isValid() && !before(m_rental.back, m_rental.backTime, date, time)) {
        refuse(m_context.Ceviri_Bul(QStringLiteral("Uzat_Sonra_Olmali"))
                   .arg(chosen, dayText(m_rental.back, m_rental.backTime)),
               DateEdit1);
        return false;
    }
    // These are set only here, so after a refusal or a cancel newDate() keeps its earlier value.
    m_date = date;
    m_time = time;
    return true;
}

void TFormUzat::accept()
{
    // When take() refuses, the dialog stays open for a correction.
    if (take())
        QDialog::accept();
}
