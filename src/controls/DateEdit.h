#pragma once

#include "DatePicker.h"

#include <QDate>
#include <QLineEdit>

namespace ui {

// A date box not bound to a field (search windows): may be empty, takes typed dates in the
// locale's short form and has a calendar drop-down. Tab and Shift+Tab always leave it.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date shown; invalid when empty. Typed text counts as soon as it is a readable date.
    QDate date() const;
    void setDate(const QDate& date);

    // Takes the typed date as the box's date (dateChanged when it differs). A text that is no
    // date is said in a message and the focus stays; false then.
    bool commit();

    void setButtonTexts(const QString& today, const QString& clear);
    void showPopup() { m_picker.showPopup(); }
    bool isPopupVisible() const { return m_picker.isPopupVisible(); }

signals:
    // The user left the box with a new date or picked one, or setDate changed it.
    void dateChanged(const QDate& date);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void apply(const QDate& date);

    DatePicker m_picker;
    QDate m_date;
    bool m_modified = false;
};

} // namespace ui
