#pragma once

#include "controls/FileDialog.h"
#include "picture/Picture.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace ctx {
class AppContext;
}

namespace picture {
class PictureFile;
}

namespace db {
class Query;
}

namespace ui {
class DbEdit;
class DbImage;
class DbMemo;
} // namespace ui

// The renting company's own details, tax defaults and logo: the one row of Firma_Bilgisi.
// There is no save command: what was changed is stored when the window closes, by any way.
class TFormFirma_Bilgisi : public QDialog {
    Q_OBJECT
public:
    explicit TFormFirma_Bilgisi(ctx::AppContext& context, QWidget* parent = nullptr);

    // Picks the picture file for a new logo; an empty name means the user cancelled. Tests
    // put their own file here instead of a dialog.
    std::function<QString(QWidget* parent)> OpenPictureDialog1;

    // A JPEG file (".jpg" or ".jpeg", any case) decoded into the bytes of a bitmap file, in
    // memory, at most 1,600 pixels on its long side. False when the name is not a JPEG one;
    // throws db::DbError with the user's message when the file cannot be read or decoded.
    bool Jpg_Bmp_Donustur(const QString& fileName, QByteArray& bitmap);

    ui::DbEdit* DBEdit1 = nullptr;
    ui::DbEdit* DBEdit2 = nullptr;
    ui::DbEdit* DBEdit3 = nullptr;
    ui::DbEdit* DBEdit4 = nullptr;
    ui::DbEdit* DBEdit5 = nullptr;
    ui::DbMemo* DBMemo1 = nullptr;
    ui::DbEdit* DBEdit6 = nullptr;
    ui::DbEdit* DBEdit7 = nullptr;
    ui::DbEdit* DBEdit8 = nullptr;
    ui::DbEdit* DBEdit9 = nullptr;
    ui::DbImage* DBImage1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // load a logo
    QPushButton* BitBtn2 = nullptr; // remove it
    QPushButton* BitBtn3 = nullptr; // close
    QPushButton* BitBtn4 = nullptr; // back the database up now

    // The picture dialog the program shows (OpenPictureDialog1's default), labelled through
    // `lookup`.
    static QString choosePicture(QWidget* parent, const ui::Lookup& lookup = {});

    // True when the company row lacks what contracts need of it: a name or a tax rate (a new
    // database's empty row, or no row at all).
    static bool detailsMissing(ctx::AppContext& context);
    // Says at the top why the window opened by itself: the details a new database lacks.
    void explainMissingDetails();

    QLabel* LabelEksik = nullptr; // the line saying what is missing, hidden unless it is

public slots:
    // Stores the company row before closing; a refused store keeps the window open.
    void done(int result) override;

private:
    void FormCreate();
    void fitHeight();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    // The bytes a chosen picture file is kept as: a bitmap file of print size as it is, any
    // other picture turned into one. Throws db::DbError when it is no picture.
    QByteArray logoBytes(const QString& fileName);
    // The picture a file holds, at most print size; throws db::DbError with the user's message
    // when it holds none, a damaged one or one too large to read.
    picture::DecodedPicture decodePicture(const QString& fileName, const picture::PictureFile& file);
    // "8160 × 6120 pixels, while a PNG picture may have at most 64 megapixels"
    QString limitText(const picture::DecodedPicture& picture) const;
    void beginEdit();
    db::Query& company() const;
    QString text(const char* key) const;

    ctx::AppContext& m_context;
};
