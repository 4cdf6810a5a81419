#pragma once

#include "BoardData.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;

namespace ctx {
class AppContext;
}

namespace ui {
class DateEdit;
}

namespace board {
class BoardView;
}

// The fleet board: every vehicle of the stored contracts over two weeks or a month, each contract
// a bar coloured by its state, the late ones marked and listed with the renter's phone, today's
// outs and returns beside. The contract window runs it and reads the choice after exec(): a
// contract to open, or a vehicle and day for a new contract.
class TFormFilo_Tahtasi : public QDialog {
    Q_OBJECT
public:
    explicit TFormFilo_Tahtasi(ctx::AppContext& context, QWidget* parent = nullptr);
    ~TFormFilo_Tahtasi() override;

    enum class Choice { None, Contract, NewContract };
    Choice choice() const { return m_choice; }
    qint64 chosenContract() const { return m_chosenContract; }
    QString chosenPlate() const { return m_chosenPlate; }
    QDate chosenDay() const { return m_chosenDay; }

    // Shows the period from `first` (re-reading its contracts).
    void setPeriodStart(const QDate& first);
    // 14 days or a month.
    int periodDays() const;
    const board::Counts& counts() const { return m_counts; }
    const QList<board::Rental>& lateRentals() const { return m_late; }
    // The CSV of the list with the focus (the board itself otherwise): its model and columns.
    void exportList();
    // Draws the board on pages of `device` (landscape), the rows that fit on each page.
    void paintPages(QPagedPaintDevice& device);
    // Asks where and writes the board as a PDF; the print button prints it.
    void exportPdf();
    void printBoard();
    // Where the PDF goes (tests answer it); empty: the clerk cancelled.
    std::function<QString(const QString& suggested)> choosePdfFile;

    board::BoardView* board = nullptr;
    ui::DateEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBoxDonem = nullptr;
    QLineEdit* EditSuz = nullptr;
    QLabel* LabelSayilar = nullptr;
    QTableWidget* GridGeciken = nullptr;
    QTableWidget* GridCikis = nullptr;
    QTableWidget* GridDonus = nullptr;
    QPushButton* ButtonPdf = nullptr;
    QPushButton* ButtonYazdir = nullptr;
    QPushButton* ButtonKapat = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    int daysFrom(const QDate& first) const;
    void applyFilter();
    void showCounts();
    void fillTodayLists(const QList<board::Rental>& today);
    void chooseContract(qint64 number);
    void chooseDay(const QString& plate, const QDate& day);
    QString text(const char* key) const;

    ctx::AppContext& m_context;
    board::BoardData m_data;
    QList<board::Vehicle> m_allVehicles;
    QList<board::Rental> m_late;
    board::Counts m_counts;
    Choice m_choice = Choice::None;
    qint64 m_chosenContract = 0;
    QString m_chosenPlate;
    QDate m_chosenDay;
};
