#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QCalendarWidget;
class QFrame;
class QLineEdit;
class QPushButton;

namespace ui {

// Makes a line edit a date box: an input mask in the locale's short date form whose blanks show
// the format ("__.__.____"), a drop-down button that takes no focus, F4 and Alt+Down opening a
// calendar with Today and Clear, and reading of the typed text (two-digit years too).
class DatePicker : public QObject {
    Q_OBJECT
public:
    explicit DatePicker(QLineEdit* box);

    void setButtonTexts(const QString& today, const QString& clear);
    QString todayText() const;
    QString clearText() const;

    // Opens the calendar on the box's date (today when the box is empty or unreadable).
    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;

    // The date the box shows; invalid when empty. Throws db::DbError naming the text when it is
    // not a date (half-typed, or a day the month does not have).
    QDate typedDate() const;
    // Shows `date` in the box; the zero date and an invalid one empty it.
    void showDate(const QDate& date);
    QString text(const QDate& date) const;

    // The mask for a date form such as "dd.MM.yyyy".
    static QString inputMask(const QString& format);

signals:
    // The user chose a day in the calendar (or Today); an invalid date: Clear.
    void picked(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPopup();
    void pick(const QDate& date);

    QLineEdit* m_box;
    QString m_format;
    QString m_todayText; // empty: the office's word for it
    QString m_clearText;
    QAction* m_button = nullptr;
    QPointer<QFrame> m_popup;
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_today = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace ui
