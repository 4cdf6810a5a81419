#pragma once

#include <QDate>
#include <QDialog>
#include <QTime>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ctx {
class AppContext;
}

namespace ui {
class DateEdit;
}

// Asks for the new return of a rental that goes on, by the keyboard: the date box has the
// focus, Tab goes to the time, Enter takes them, Escape leaves everything as it was. A return
// before the out date, or not after the present return, is refused with a message and the
// window stays for a correction.
class TFormUzat : public QDialog {
    Q_OBJECT
public:
    // The rental as it stands; a time that is not valid means none.
    struct Rental {
        QDate out;
        QTime outTime;
        QDate back;
        QTime backTime;
    };

    TFormUzat(ctx::AppContext& context, const Rental& rental, QWidget* parent = nullptr);

    // The return chosen (after Accepted); the time is not valid when the box was left empty.
    QDate newDate() const { return m_date; }
    QTime newTime() const { return m_time; }

    // "04.05.2026 18:00", or the date alone.
    static QString dayText(const QDate& date, const QTime& time);

    QLabel* Label1 = nullptr; // the present return
    ui::DateEdit* DateEdit1 = nullptr;
    QLineEdit* TimeEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // extend
    QPushButton* BitBtn2 = nullptr; // cancel

public slots:
    void accept() override;

private:
    bool take();
    void refuse(const QString& text, QWidget* box);

    ctx::AppContext& m_context;
    Rental m_rental;
    QDate m_date;
    QTime m_time;
};
