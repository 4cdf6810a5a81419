#pragma once

#include "WhoHadIt.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ctx {
class AppContext;
}

namespace ui {
class DateEdit;
}

// "Who had it?": a fine or a toll names a plate, a day and a time; the window lists the rentals
// that had the car then, with the renter, the drivers, their identity numbers and phones. The
// plate is typed in any letter case, with or without spaces; an empty time is the whole day.
// Enter in a box lists, Down goes into the list, Enter or a double-click on a row closes the
// window with that contract chosen: the caller reads chosenContract() after exec() and opens it.
class TFormKim_Kullaniyordu : public QDialog {
    Q_OBJECT
public:
    explicit TFormKim_Kullaniyordu(ctx::AppContext& context, QWidget* parent = nullptr);

    // Lists the rentals for the plate, day and time typed; false (said to the clerk, the focus
    // on the box to mend) when the plate or the day is missing or the time is no time.
    bool listHolders();
    const QList<search::Holder>& holders() const { return m_holders; }
    // The contract chosen; 0 when the window closed without one.
    qint64 chosenContract() const { return result() == QDialog::Accepted ? m_chosen : 0; }

    QLineEdit* plateBox = nullptr;
    ui::DateEdit* dayBox = nullptr;
    QLineEdit* timeBox = nullptr;
    QPushButton* findButton = nullptr;
    QTableWidget* list = nullptr;
    QLabel* resultLabel = nullptr;
    QLabel* detailLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The time typed; invalid for an empty box. False (said) when it is half typed or no time.
    bool typedTime(QTime* time);
    void fillList();
    void showDetail();
    // Closes with the list's current row chosen; nothing on an empty list.
    void choose();
    void warn(const QString& text, QWidget* box);
    QString text(const char* key) const;

    ctx::AppContext& m_context;
    QHash<QString, QString> m_texts; // read once with the translation
    QList<search::Holder> m_holders;
    qint64 m_chosen = 0;
};
