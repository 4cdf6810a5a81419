#include "Firma_Bilgileri.h"

#include "contract/Sozlesme_Giris.h"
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
#include "report/Picture.h"

#include <QBuffer>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A logo is printed a few centimetres wide: this many pixels on its long side print it sharp
// at any size a layout gives it, and keep the stored bitmap a few megabytes.
constexpr int kLogoMaxSide = 1600;

QByteArray bitmapFileOf(QImage image)
{
    // A bitmap keeps no transparency that every reader honours: put it on white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image))
        throw db::PictureError(writer.errorString());
    return bytes;
}

// Whether the JPEG's segments run on to its end-of-image marker. The segments are followed
// rather than the file's tail searched: a thumbnail inside the header has a marker of its own,
// and phones append data (a motion photo's video) after the picture.
bool jpegComplete(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 2; // after start-of-image
    while (i + 2 <= n) {
        if (d[i] != 0xFF)
            return false;
        const uchar marker = d[i + 1];
        if (marker == 0xD9)
            return true;
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 4 > n)
            return false;
        const int length = (d[i + 2] << 8) | d[i + 3];
        if (length < 2)
            return false;
        i += 2 + length;
        if (marker == 0xDA) {
            // Coded data runs to the next marker other than a stuffed byte or a restart.
            while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7)))
                ++i;
        }
    }
    return false;
}

// A picture file cut short (an interrupted copy or download) decodes without complaint, its
// missing part painted grey or black: refuse it rather than keep a damaged logo.
bool cutShort(const QByteArray& bytes, const QByteArray& format)
{
    if (format == "jpeg")
        return !jpegComplete(bytes);
    if (format == "bmp" && bytes.size() >= 54) {
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
        const quint16 bits = qFromLittleEndian<quint16>(bytes.constData() + 28);
        const quint32 compression = u32(30);
        if (u32(14) < 40 || (compression != 0 && compression != 3))
            return false; // old or compressed layouts: the decoder's word is taken
        const qint64 row = (qint64(i32(18)) * bits + 31) / 32 * 4;
        const qint64 needed = qint64(u32(10)) + row * qAbs(qint64(i32(22)));
        return needed > bytes.size();
    }
    return false;
}

} // namespace

TFormFirma_Bilgisi::TFormFirma_Bilgisi(TFormSozlesme& contractWindow)
    : QDialog(&contractWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      OpenPictureDialog1([this](QWidget* parent) {
          return choosePicture(parent, [this](const QString& key) { return m_contract.Ceviri_Bul(key); });
      }),
      m_contract(contractWindow)
{
    setObjectName(QStringLiteral("FormFirma_Bilgisi"));
    setWindowTitle(QStringLiteral("Firma_Bilgileri"));
    db::DataSource* ds = &contractWindow.DataModule1.DSFirma_;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Firma_Bilgileri"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    box->addWidget(title);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(5);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    box->addLayout(form);
    auto row = [&](const char* labelKey, QWidget* control) {
        auto* label = new QLabel(QLatin1String(labelKey), this);
        label->setBuddy(control);
        form->addRow(label, control);
        return label;
    };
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
    form->addRow(logoLabel, logo);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn4);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn3);
    box->addSpacing(4);
    box->addLayout(bottom);

    // The address is reached in its place in the layout; the backup comes last.
    ui::setTabChain(this, {BitBtn1, BitBtn2, BitBtn3, DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBMemo1, DBEdit6,
                           DBEdit7, DBImage1, DBEdit8, DBEdit9, BitBtn4});
    ui::KeyNavigator::install(this);

    auto click = [this](QPushButton* b, void (TFormFirma_Bilgisi::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    click(BitBtn1, &TFormFirma_Bilgisi::BitBtn1Click);
    click(BitBtn2, &TFormFirma_Bilgisi::BitBtn2Click);
    click(BitBtn4, &TFormFirma_Bilgisi::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);

    ui::guarded(this, [this] { FormCreate(); });
    setFixedSize(QSize(560, sizeHint().height()).expandedTo(QSize(560, minimumSizeHint().height())));
    BitBtn1->setFocus(Qt::OtherFocusReason);
}

void TFormFirma_Bilgisi::FormCreate()
{
    m_contract.Form_Cevir(this);
    BitBtn4->setToolTip(text("Yedek_Al_Ipucu"));
}

QString TFormFirma_Bilgisi::text(const char* key) const { return m_contract.Ceviri_Bul(QLatin1String(key)); }

db::Query& TFormFirma_Bilgisi::company() const { return m_contract.DataModule1.ADOQueryFirma_; }

void TFormFirma_Bilgisi::done(int result)
{
    // Every way of closing stores what was changed; a refused store keeps the window open with
    // everything still in it.
    if (company().isEditing() && !ui::guarded(this, [this] { company().post(); }))
        return;
    QDialog::done(result);
}

void TFormFirma_Bilgisi::beginEdit()
{
    // On an empty table this appends the company row.
    if (!m_contract.DataModule1.DSFirma_.beginUserEdit())
        throw db::DbError(QStringLiteral("The company details cannot be edited (the database is not open)."));
}

QString TFormFirma_Bilgisi::choosePicture(QWidget* parent, const ui::Lookup& lookup)
{
    QFileDialog dialog(parent);
    // Our own dialog, in the office's language, with the picture previewed beside the list.
    const QString title = lookup ? lookup(QStringLiteral("Logo_Yukle")) : QString();
    ui::setUpFileDialog(dialog, lookup, title == QLatin1String("Logo_Yukle") ? QString() : title, false);
    dialog.setNameFilters(ui::fileFilter(lookup, {{QStringLiteral("JPEG pictures"), QStringLiteral("*.jpg")},
                                                  {QStringLiteral("JPEG pictures"), QStringLiteral("*.jpeg")},
                                                  {QStringLiteral("BMP pictures"), QStringLiteral("*.bmp")}})
                              .split(QStringLiteral(";;")));
    dialog.selectNameFilter(dialog.nameFilters().constFirst());
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(200, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& file) {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > 200 || size.height() > 160))
            reader.setScaledSize(size.scaled(200, 160, Qt::KeepAspectRatio));
        preview->setPixmap(QPixmap::fromImage(reader.read()));
    });
    dialog.resize(860, 480); // room for the list beside the preview
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool TFormFirma_Bilgisi::Jpg_Bmp_Donustur(const QString& fileName, QByteArray& bitmap)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toUpper();
    if (extension != QLatin1String(".JPG") && extension != QLatin1String(".JPEG"))
        return false;
    PictureFile file(fileName);
    const report::DecodedPicture picture = decodePicture(fileName, file);
    // Converted in memory: no file is written anywhere.
    bitmap = bitmapFileOf(picture.image);
    return true;
}

TFormFirma_Bilgisi::PictureFile::PictureFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return;
    }
    // Mapped rather than read: of a camera's picture of many megabytes the decoder needs only
    // part when it decodes at a fraction of the size.
    if (m_file.size() > 0) {
        if (uchar* at = m_file.map(0, m_file.size())) {
            m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(at), m_file.size());
            return;
        }
    }
    m_bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        m_error = m_file.errorString();
}

report::DecodedPicture TFormFirma_Bilgisi::decodePicture(const QString& fileName, const PictureFile& file)
{
    const QString name = QDir::toNativeSeparators(fileName);
    if (!file.error().isEmpty())
        throw db::PictureError(text("Logo_Okunamadi").arg(name, file.error()));
    const QByteArray& bytes = file.bytes();
    report::DecodedPicture picture = report::readPicture(bytes, kLogoMaxSide);
    switch (picture.problem) {
    case report::DecodedPicture::None: break;
    case report::DecodedPicture::TooLarge:
        throw db::PictureError(text("Logo_Cok_Buyuk").arg(name, limitText(picture)));
    case report::DecodedPicture::Unreadable:
        throw db::PictureError(text("Logo_Okunamadi").arg(name, picture.detail));
    default: throw db::PictureError(text("Logo_Okunamadi").arg(name, text("Resim_Bozuk")));
    }
    // A picture file cut short decodes without complaint, its missing part painted grey.
    if (cutShort(bytes, picture.format))
        throw db::PictureError(text("Logo_Okunamadi").arg(name, text("Logo_Eksik")));
    return picture;
}

QString TFormFirma_Bilgisi::limitText(const report::DecodedPicture& picture) const
{
    return text("Resim_Boyut_Siniri")
        .arg(QString::number(picture.size.width()), QString::number(picture.size.height()),
             QString::fromLatin1(picture.format.toUpper()), QString::number(picture.limit / 1'000'000));
}

QByteArray TFormFirma_Bilgisi::logoBytes(const QString& fileName)
{
    QByteArray bitmap;
    if (Jpg_Bmp_Donustur(fileName, bitmap))
        return bitmap;
    PictureFile file(fileName);
    const report::DecodedPicture picture = decodePicture(fileName, file);
    // A bitmap of a sensible size is kept byte for byte; a larger one, and any other picture,
    // becomes a bitmap of print size, as the logo column holds.
    if (picture.format == "bmp" && !picture.scaled())
        return QByteArray(file.bytes().constData(), file.bytes().size());
    return bitmapFileOf(picture.image);
}

void TFormFirma_Bilgisi::BitBtn1Click()
{
    const QString fileName = OpenPictureDialog1 ? OpenPictureDialog1(this) : QString();
    if (fileName.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = logoBytes(fileName);
    } catch (const db::PictureError& e) {
        // The logo stays as it was.
        ui::prompts().message(this, text("Firma_Logosu"), e.message(), ui::Icon::Warning);
        return;
    }
    beginEdit();
    company().fieldByName(QStringLiteral("Logo")).setAsBytes(bytes);
}

void TFormFirma_Bilgisi::BitBtn2Click()
{
    beginEdit();
    company().fieldByName(QStringLiteral("Logo")).clear();
}

void TFormFirma_Bilgisi::BitBtn4Click()
{
    // The copy holds what the window shows.
    if (company().isEditing())
        company().post();
    data::Backup backup(m_contract.DataModule1.ADOConnection1, m_contract.DataModule1.Program_Yolu);
    const QDate today = m_contract.clock().date();
    try {
        backup.now(today);
    } catch (const db::DbError& e) {
        ui::prompts().message(this, text("Yedek_Baslik"), text("Yedek_Hata").arg(e.message()), ui::Icon::Warning);
        return;
    }
    ui::prompts().message(this, text("Yedek_Baslik"),
                          text("Yedek_Tamam").arg(QDir::toNativeSeparators(backup.fileFor(today))),
                          ui::Icon::Information);
}
