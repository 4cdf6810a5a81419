/*
 * Edits the one company row through controls bound to DSFirma_, adds logo load and remove, and
 * offers a database backup. A chosen picture goes through logoBytes: JPEG names take
 * Jpg_Bmp_Donustur, other files decodePicture, and the result ends up as bitmap file bytes. Any
 * db::PictureError is shown as a warning and leaves the logo untouched. Every edit begins in
 * beginEdit, and done() posts the pending row before the window may close. Callers can use the
 * static detailsMissing to decide to open the window, then explainMissingDetails to show why.
 */
#include "Firma_Bilgileri.h"

#include "context/AppContext.h"
#include "controls/Bound.h"
#include "controls/DbEdit.h"
#include "controls/DbImage.h"
#include "controls/DbMemo.h"
#include "controls/Guard.h"
#include "controls/KeyNavigator.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"
#include "data/Backup.h"
#include "data/DataModule.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>


// OpenPictureDialog1 defaults to the program's own picture dialog, labelled through Ceviri_Bul;
// tests replace the function.
TFormFirma_Bilgisi::TFormFirma_Bilgisi(ctx::AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      OpenPictureDialog1([this](QWidget* parent) {
          return choosePicture(parent, [this](const QString& key) { return m_context.Ceviri_Bul(key); });
      }),
      m_context(context)
{
    setObjectName(QStringLiteral("FormFirma_Bilgisi"));
    setWindowTitle(QStringLiteral("Firma_Bilgileri"));
    db::DataSource* ds = &context.DataModule1.DSFirma_;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Firma_Bilgileri"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    box->addWidget(title);
    // LabelEksik is a pale yellow panel that stays hidden until explainMissingDetails fills and
    // shows it.
    LabelEksik = new QLabel(this);
    LabelEksik->setObjectName(QStringLiteral("LabelEksik"));
    LabelEksik->setTextFormat(Qt::PlainText);
    LabelEksik->setWordWrap(true);
    LabelEksik->setFrameShape(QFrame::StyledPanel);
    LabelEksik->setMargin(6);
    LabelEksik->setAutoFillBackground(true);
    {
        QPalette p = LabelEksik->palette();
        p.setColor(QPalette::Window, QColor(255, 244, 206));
        LabelEksik->setPalette(p);
    }
    LabelEksik->hide();
    box->addWidget(LabelEksik);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(5);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    box->addLayout(form);
    // Each label gets its control as buddy, so its mnemonic moves focus there. The label is
    // returned so the address row can align its label to the top of the taller memo.
    auto row = [&](const char* labelKey, QWidget* control) {
        auto* label = new QLabel(QLatin1String(labelKey), this);
        label->setBuddy(control);
        form->addRow(label, control);
        return label;
    };
    // Every control is tied by name to one column of the company data source; the dialog has no
    // separate save path.
    DBEdit1 = ui::bound<ui::DbEdit>(this, "DBEdit1", ds, "Firma_Adi");
    DBEdit2 = ui::bound<ui::DbEdit>(this, "DBEdit2", ds, "Telefon");
    DBEdit3 = ui::bound<ui::DbEdit>(this, "DBEdit3", ds, "Mail");
    DBEdit4 = ui::bound<ui::DbEdit>(this, "DBEdit4", ds, "Web");
    DBEdit5 = ui::bound<ui::DbEdit>(this, "DBEdit5", ds, "Yetkili");
    DBMemo1 = ui::bound<ui::DbMemo>(this, "DBMemo1", ds, "Adres");
    DBMemo1->setFixedHeight(64);
    DBEdit6 = ui::bound<ui::DbEdit>(this, "DBEdit6", ds, "Vergi_Dairesi");
    DBEdit7 = ui::bound<ui::DbEdit>(this, "DBEdit7", ds, "Vergi_Numarasi");
    DBEdit8 = ui::bound<ui::DbEdit>(this, "DBEdit8", ds, "Vergi_Orani");
    DBEdit9 = ui::bound<ui::DbEdit>(this, "DBEdit9", ds, "Para_Birimi");
    DBImage1 = ui::bound<ui::DbImage>(this, "DBImage1", ds, "Logo");
    DBImage1->setFixedSize(220, 140);
    DBEdit8->setMaximumWidth(90);
    DBEdit9->setMaximumWidth(90);
    row("Firma_Adi", DBEdit1);
    row("Telefon", DBEdit2);
    row("Mail", DBEdit3);
    row("Web", DBEdit4);
    row("Yetkili", DBEdit5);
    row("Adres", DBMemo1)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row("Vergi_Dairesi", DBEdit6);
    row("Vergi_No", DBEdit7);
    row("Vergi_Oran", DBEdit8);
    row("Para_Birimi", DBEdit9);

    // With autoDefault off, no button becomes the dialog's default, so Enter typed in a box does
    // not press one.
    auto button = [this](const char* name, const char* key, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(ui::standardIcon(icon), QLatin1String(key), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", "Logo_Yukle", QStyle::SP_DialogOpenButton);
    BitBtn2 = button("BitBtn2", "Logo_Sil", QStyle::SP_TrashIcon);
    BitBtn3 = button("BitBtn3", "Kapat", QStyle::SP_DialogCloseButton);
    BitBtn4 = button("BitBtn4", "Yedek_Al", QStyle::SP_DriveHDIcon);

    // The logo with its buttons to the right.
    auto* logo = new QHBoxLayout;
    logo->setSpacing(8);
    logo->addWidget(DBImage1);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(BitBtn1);
    logoButtons->addWidget(BitBtn2);
    logoButtons->addStretch(1);
    logo->addLayout(logoButtons);
    logo->addStretch(1);
    auto* logoLabel = new QLabel(QStringLiteral("Firma_Logosu"), this);
    logoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logoLabel->setBuddy(DBImage1);
    // The logo row holds a layout rather than a widget: the picture, its two buttons stacked
    // beside it, then a stretch.
    form->addRow(logoLabel, logo);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn4);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn3);
    box->addSpacing(4);
    box->addLayout(bottom);

    // Down the window as it reads: the boxes from the company's name on, the logo and its
    // buttons, the backup, then Close.
    ui::setTabChain(this, {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBMemo1, DBEdit6, DBEdit7, DBEdit8, DBEdit9,
                           DBImage1, BitBtn1, BitBtn2, BitBtn4, BitBtn3});
    ui::KeyNavigator::install(this);

    // Each handler runs inside ui::guarded, the same wrapper done() uses to learn whether a post
    // failed, so an exception such as beginEdit's db::DbError does not leave the slot unhandled.
    auto click = [this](QPushButton* b, void (TFormFirma_Bilgisi::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    click(BitBtn1, &TFormFirma_Bilgisi::BitBtn1Click);
    click(BitBtn2, &TFormFirma_Bilgisi::BitBtn2Click);
    click(BitBtn4, &TFormFirma_Bilgisi::BitBtn4Click);
    // Close only accepts; storing the row happens in done(), which every way of closing passes
    // through.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);

    ui::guarded(this, [this] { FormCreate(); });
    // Sized after FormCreate so the height covers everything the window holds at that point.
    fitHeight();
    // Typing starts in the company's name, never on a button (a typed name must not open the
    // logo's file dialog).
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormFirma_Bilgisi::fitHeight()
{
    // Width is pinned at 560. Height is the larger of sizeHint and minimumSizeHint, and is
    // recomputed when LabelEksik appears.
    setFixedSize(QSize(560, sizeHint().height()).expandedTo(QSize(560, minimumSizeHint().height())));
}

bool TFormFirma_Bilgisi::detailsMissing(ctx::AppContext& context)
{
    // Opens the company query if nothing has read it yet, so the check also works before the main
    // window has loaded it.
    db::Query& row = context.DataModule1.ADOQueryFirma_;
    if (!row.isActive())
        row.open();
    // A name of only spaces trims to empty and counts as missing; a tax rate of zero is present,
    // only null counts.
    return row.isEmpty() || row.fieldByName(QStringLiteral("Firma_Adi")).asString().trimmed().isEmpty()
           || row.fieldByName(QStringLiteral("Vergi_Orani")).isNull();
}

void TFormFirma_Bilgisi::explainMissingDetails()
{
    // fitHeight runs after show() because the now visible label adds height to the fixed-size
    // window.
    LabelEksik->setText(text("Firma_Bilgisi_Eksik"));
    LabelEksik->show();
    fitHeight();
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormFirma_Bilgisi::FormCreate()
{
    m_context.Form_Cevir(this);
    // The main window reads the company row at start-up; a window opened without it reads it here.
    if (!company().isActive())
        company().open();
    BitBtn4->setToolTip(text("Yedek_Al_Ipucu"));
}

QString TFormFirma_Bilgisi::text(const char* key) const { return m_context.Ceviri_Bul(QLatin1String(key)); }

db::Query& TFormFirma_Bilgisi::company() const { return m_context.DataModule1.ADOQueryFirma_; }

void TFormFirma_Bilgisi::done(int result)
{
    // Every way of closing stores what was changed; a refused store keeps the window open with
    // everything still in it.
    if (company().isEditing() && !ui::guarded(this, [this] { company().post(); }))
        return;
    QDialog::done(result);
}

// The handlers call this before they touch the Logo field, so a failure stops them before any
// change.
void TFormFirma_Bilgisi::beginEdit()
{
    // On an empty table this appends the company row.
    if (!m_context.DataModule1.DSFirma_.beginUserEdit())
        throw db::DbError(QStringLiteral("The company details cannot be edited (the database is not open)."));
}

QString TFormFirma_Bilgisi::choosePicture(QWidget* parent, const ui::Lookup& lookup)
{
    QFileDialog dialog(parent);
    // Our own dialog, in the office's language, with the picture previewed beside the list.
    const QString title = lookup ? lookup(QStringLiteral("Logo_Yukle")) : QString();
    // A lookup that hands back the bare key counts as no translation, and the dialog then gets no
    // title of its own.
    ui::setUpFileDialog(dialog, lookup, title == QLatin1String("Logo_Yukle") ? QString() : title, false);
    // ui::fileFilter returns one ";;"-joined string; it is split back into the list QFileDialog
    // expects, and the first entry is selected.
    dialog.setNameFilters(ui::fileFilter(lookup, {{QStringLiteral("JPEG pictures"), QStringLiteral("*.jpg")},
                                                  {QStringLiteral("JPEG pictures"), QStringLiteral("*.jpeg")},
                                                  {QStringLiteral("BMP pictures"), QStringLiteral("*.bmp")}})
                              .split(QStringLiteral(";;")));
    dialog.selectNameFilter(dialog.nameFilters().constFirst());
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(200, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // The preview is placed only when the dialog's layout is a grid. It goes into a new column
    // from row 1, spanning all but one row; otherwise it has no place in the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& file) {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Only larger pictures are scaled, keeping proportions: 1000×500 becomes 200×100, while
        // 150×100 is shown as is.
        if (size.isValid() && (size.width() > 200 || size.height() > 160))
            reader.setScaledSize(size.scaled(200, 160, Qt::KeepAspectRatio));
        // A file that cannot be read yields a null image, which clears the preview.
        preview->setPixmap(QPixmap::fromImage(reader.read()));
    });
    dialog.resize(860, 480); // room for the list beside the preview
    // Cancel, or an accept with nothing selected, returns an empty name; BitBtn1Click treats that
    // as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

namespace {

// An empty result is the converter's failure signal; its error text becomes the PictureError
// message.
QByteArray bitmapOf(const QImage& image)
{
    QString error;
    QByteArray bytes = picture::bitmapFileOf(image, &error);
    if (bytes.isEmpty())
        throw db::PictureError(error);
    return bytes;
}

} // namespace

// Only the file name decides; a file not named as JPEG is neither opened nor checked here.
bool TFormFirma_Bilgisi::Jpg_Bmp_Donustur(const QString& fileName, QByteArray& bitmap)
{
    if (!picture::isJpegFileName(fileName))
        return false;
    picture::PictureFile file(fileName);
    const picture::DecodedPicture decoded = decodePicture(fileName, file);
    // Converted in memory: no file is written anywhere.
    bitmap = bitmapOf(decoded.image);
    return true;
}

// Checks run in order: read error, then decode problem, then truncation. Each throws the
// translated message with the native-separator file name.
picture::DecodedPicture TFormFirma_Bilgisi::decodePicture(const QString& fileName, const picture::PictureFile& file)
{
    const QString name = QDir::toNativeSeparators(fileName);
    if (!file.error().isEmpty())
        throw db::PictureError(text("Logo_Okunamadi").arg(name, file.error()));
    const QByteArray& bytes = file.bytes();
    // picture::LogoMaxSide bounds the decoded size; decoded.scaled() later tells whether that
    // bound cut the picture down.
    picture::DecodedPicture decoded = picture::readPicture(bytes, picture::LogoMaxSide);
    switch (decoded.problem) {
    case picture::DecodedPicture::None: break;
    case picture::DecodedPicture::TooLarge:
        throw db::PictureError(text("Logo_Cok_Buyuk").arg(name, limitText(decoded)));
    case picture::DecodedPicture::Unreadable:
        throw db::PictureError(text("Logo_Okunamadi").arg(name, decoded.detail));
    // Any problem value not handled above is reported as a damaged picture.
    default: throw db::PictureError(text("Logo_Okunamadi").arg(name, text("Resim_Bozuk")));
    }
    // A picture file cut short decodes without complaint, its missing part painted grey.
    if (picture::cutShort(bytes, decoded.format))
        throw db::PictureError(text("Logo_Okunamadi").arg(name, text("Logo_Eksik")));
    return decoded;
}

QString TFormFirma_Bilgisi::limitText(const picture::DecodedPicture& decoded) const
{
    // decoded.limit is split into whole millions by integer division, so 64,500,000 shows as 64.
    return text("Resim_Boyut_Siniri")
        .arg(QString::number(decoded.size.width()), QString::number(decoded.size.height()),
             QString::fromLatin1(decoded.format.toUpper()), QString::number(decoded.limit / 1'000'000));
}

QByteArray TFormFirma_Bilgisi::logoBytes(const QString& fileName)
{
    QByteArray bitmap;
    // JPEG names are settled first; on a decode failure the exception propagates and nothing below
    // runs.
    if (Jpg_Bmp_Donustur(fileName, bitmap))
        return bitmap;
    picture::PictureFile file(fileName);
    const picture::DecodedPicture decoded = decodePicture(fileName, file);
    // A bitmap of a sensible size is kept byte for byte; a larger one, and any other picture,
    // becomes a bitmap of print size, as the logo column holds.
    if (decoded.format == "bmp" && !decoded.scaled())
        return QByteArray(file.bytes().constData(), file.bytes().size());
    return bitmapOf(decoded.image);
}

void TFormFirma_Bilgisi::BitBtn1Click()
{
    const QString fileName = OpenPictureDialog1 ? OpenPictureDialog1(this) : QString();
    if (fileName.isEmpty())
        return;
    QByteArray bytes;
    try {
        // The picture is read and converted before beginEdit, so a bad file never puts the row
        // into edit mode.
        bytes = logoBytes(fileName);
    } catch (const db::PictureError& e) {
        // The logo stays as it was.
        m_context.prompts().message(this, text("Firma_Logosu"), e.message(), ui::Icon::Warning);
        return;
    }
    beginEdit();
    company().fieldByName(QStringLiteral("Logo")).setAsBytes(bytes);
}

void TFormFirma_Bilgisi::BitBtn2Click()
{
    beginEdit();
    // The cleared field is stored when the window closes, like every other change.
    company().fieldByName(QStringLiteral("Logo")).clear();
}

void TFormFirma_Bilgisi::BitBtn4Click()
{
    // The copy holds what the window shows.
    if (company().isEditing())
        company().post();
    data::Backup backup(m_context.DataModule1.ADOConnection1, m_context.DataModule1.Program_Yolu);
    // The same date picks the backup and names its file in the success message, so the message
    // points at the file just written.
    const QDate today = m_context.clock().date();
    try {
        backup.now(today);
    } catch (const db::DbError& e) {
        m_context.prompts().message(this, text("Yedek_Baslik"), text("Yedek_Hata").arg(e.message()), ui::Icon::Warning);
        return;
    }
    m_context.prompts().message(this, text("Yedek_Baslik"),
                          text("Yedek_Tamam").arg(QDir::toNativeSeparators(backup.fileFor(today))),
                          ui::Icon::Information);
}
