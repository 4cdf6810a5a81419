#pragma once

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QPushButton;
class QTextCharFormat;
class QToolButton;

namespace ctx {
class AppContext;
}

namespace db {
class Query;
}

namespace ui {
class DbRichEdit;
}

// The standard articles of the rental agreement, formatted text kept in the company row. A
// small formatting bar sits above the text; what was changed is stored when the window closes.
class TFormSozlesme_Madde : public QDialog {
    Q_OBJECT
public:
    explicit TFormSozlesme_Madde(ctx::AppContext& context, QWidget* parent = nullptr);

    ui::DbRichEdit* DBRichEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // close

    // The formatting bar.
    QToolButton* Kalin = nullptr;
    QToolButton* Italik = nullptr;
    QToolButton* Alti_Cizili = nullptr;
    QFontComboBox* Yazi_Tipi = nullptr;
    QComboBox* Yazi_Boyu = nullptr;
    QToolButton* Sola = nullptr;
    QToolButton* Ortala = nullptr;
    QToolButton* Saga = nullptr;
    QToolButton* Yasla = nullptr;

public slots:
    // Stores the company row before closing; a refused store keeps the window open.
    void done(int result) override;

private:
    void FormCreate();
    void format(const QTextCharFormat& f);
    void align(Qt::Alignment a);
    // The bar follows the formatting at the cursor.
    void showFormat();
    db::Query& company() const;

    ctx::AppContext& m_context;
    bool m_showing = false;
};
