#include "Sozlesme_Giris.h"

#include "Aciklama.h"
#include "Aksesuarlar.h"
#include "Ev_Adresi.h"
#include "Sofor2.h"
#include "Sozlesme_Ek_Bedel.h"
#include "Uzat.h"
#include "Warnings.h"
#include "context/AppContext.h"
#include "company/Firma_Bilgileri.h"
#include "company/Sozlesme_Maddeleri.h"
#include "controls/Bound.h"
#include "controls/CommandButton.h"
#include "controls/DateEdit.h"
#include "controls/DbComboBox.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/DbTimeEdit.h"
#include "controls/FieldLink.h"
#include "controls/FormTranslation.h"
#include "controls/Guard.h"
#include "controls/KeyNavigator.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"
#include "data/DataModule.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Transaction.h"
#include "i18n/Language.h"
#include "i18n/Translatable.h"
#include "print/ContractReport.h"
#include "board/Filo_Tahtasi.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kim_Kullaniyordu.h"
#include "search/Kiralayan_Ara.h"
#include "search/Sozlesme_Ara.h"

#include "db/Format.h"
#include "db/Plate.h"
#include "shell/Kisayol.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 8;
constexpr int kLeftWidth = 398;
constexpr int kMiddleWidth = 394;
constexpr int kCommandWidth = 178; // with the margins, the columns fill the window's 1002 pixels

QLabel* captionLabel(const QString& key, QWidget* parent, bool underline = false, bool bold = false,
                     const QColor& colour = QColor())
{
    auto* label = new QLabel(key, parent);
    QFont f = label->font();
    f.setUnderline(underline);
    f.setBold(bold);
    label->setFont(f);
    if (colour.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    return label;
}

// A framed group with its bold caption and a two-column form (label, controls).
struct Group {
    QFrame* frame;
    QGridLayout* form;
    int row = 0;

    Group(QWidget* parent, const QString& captionKey)
    {
        frame = new QFrame(parent);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(8, 4, 8, 6);
        box->setSpacing(3);
        QLabel* caption = captionLabel(captionKey, frame, false, true);
        QFont f = caption->font();
        f.setPointSizeF(f.pointSizeF() + 1);
        caption->setFont(f);
        box->addWidget(caption);
        form = new QGridLayout;
        form->setHorizontalSpacing(6);
        form->setVerticalSpacing(3);
        form->setColumnMinimumWidth(0, 112);
        form->setColumnStretch(1, 1);
        box->addLayout(form);
        box->addStretch(1);
    }

    QLabel* add(const QString& labelKey, std::initializer_list<QWidget*> controls, bool underline = false,
                bool bold = false, const QColor& colour = QColor())
    {
        QLabel* label = captionLabel(labelKey, frame, underline, bold, colour);
        form->addWidget(label, row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        for (QWidget* c : controls)
            line->addWidget(c, c->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
        form->addLayout(line, row, 1);
        if (controls.size() > 0)
            label->setBuddy(*controls.begin());
        ++row;
        return label;
    }

    void addWide(QWidget* w) { form->addWidget(w, row++, 0, 1, 2); }

    // A row whose caption is a widget of its own.
    void addCaptioned(QWidget* caption, QWidget* control)
    {
        form->addWidget(caption, row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(control, 1);
        form->addLayout(line, row, 1);
        ++row;
    }

    void addSeparator()
    {
        auto* line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        form->addWidget(line, row++, 0, 1, 2);
    }
};

template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A tax rate box: a percentage from 0 to 100, else the text is refused as a number box refuses
// letters (said, the focus stays, Escape gives the rate back).
class RateEdit : public ui::DbEdit {
public:
    RateEdit(QWidget* parent, std::function<QString()> refusal) : ui::DbEdit(parent), m_refusal(std::move(refusal)) { }

protected:
    QString pendingText() const override
    {
        QString text = ui::DbEdit::pendingText();
        const db::Field* rate = field();
        if (!rate || text.trimmed().isEmpty())
            return text;
        const QVariant value = rate->parseText(text); // not a number: refused there
        if (!value.isNull() && (value.toDouble() < 0 || value.toDouble() > 100))
            throw db::DbError(m_refusal().arg(text.trimmed()));
        return text;
    }

private:
    std::function<QString()> m_refusal;
};

// The tax caption with the contract's own rate in it, where its text has "%1": "KDV %[20]",
// "Tax [20]%". The rate is a box: a tax-exempt renter's contract takes 0.
class TaxCaption : public QWidget, public i18n::Translatable {
public:
    TaxCaption(QWidget* parent, ui::DbEdit* rateBox, ui::DbEdit* taxBox, const QColor& colour)
        : QWidget(parent), m_box(rateBox), m_tax(taxBox)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        m_before = captionLabel(QStringLiteral("Vergi_Orani_Baslik"), this, false, true, colour);
        m_after = captionLabel(QString(), this, false, true, colour);
        rateBox->setParent(this);
        line->addWidget(m_before);
        line->addWidget(rateBox);
        line->addWidget(m_after);
        line->addStretch(1);
        m_before->setBuddy(rateBox);
    }

    void translateCaptions(const std::function<QString(const QString&)>& lookup) override
    {
        const QString text = lookup(QStringLiteral("Vergi_Orani_Baslik"));
        const qsizetype at = text.indexOf(QLatin1String("%1"));
        m_before->setText(at < 0 ? text + QLatin1Char(' ') : text.left(at));
        m_after->setText(at < 0 ? QString() : text.mid(at + 2));
        // A message about the box names it by what it holds.
        m_box->setAccessibleName(lookup(QStringLiteral("Vergi_Oran")));
        m_box->setToolTip(lookup(QStringLiteral("Vergi_Orani_Ipucu")));
        m_tax->setAccessibleName(lookup(QStringLiteral("Vergi")));
    }

private:
    ui::DbEdit* m_box;
    ui::DbEdit* m_tax; // the amount beside the caption
    QLabel* m_before = nullptr;
    QLabel* m_after = nullptr;
};

} // namespace

TFormSozlesme::TFormSozlesme(ctx::AppContext& context, QWidget* parent)
    : QWidget(parent),
      clock(context.clock),
      DataModule1(context.DataModule1),
      ADOQuerySozlesme(context.DataModule1.ADOConnection1, QStringLiteral("ADOQuerySozlesme")),
      DSSozlesme(&ADOQuerySozlesme, QStringLiteral("DSSozlesme")),
      ADOQueryGecmis(context.DataModule1.ADOConnection1, QStringLiteral("ADOQueryGecmis")),
      ADOQueryAksesuarlar(context.DataModule1.ADOConnection1, QStringLiteral("ADOQueryAksesuarlar")),
      DSAksesuarlar(&ADOQueryAksesuarlar, QStringLiteral("DSAksesuarlar")),
      ADOQuerySon_Aksesuar(context.DataModule1.ADOConnection1, QStringLiteral("ADOQuerySon_Aksesuar")),
      m_context(context),
      m_translator(context.translator()),
      m_pricing(ADOQuerySozlesme, [this] { return texts().Gunluk; }),
      m_rules({ADOQuerySozlesme, ADOQueryGecmis, ADOQueryAksesuarlar, ADOQuerySon_Aksesuar},
              context.DataModule1.ADOQueryFirma_, m_translator.texts(), [this] { return clock(); }),
      fillIn(ADOQuerySozlesme, ADOQueryGecmis, [this](const QString& c, const QString& v) { Gecmis_Ac(c, v); })
{
    setObjectName(QStringLiteral("FormSozlesme"));
    setWindowTitle(QStringLiteral("MOTAVEK"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(1002, 670);

    contract::ContractEvents events;
    events.newRecord = [this](db::Query& q) { ADOQuerySozlesmeNewRecord(q); };
    events.beforePost = [this](db::Query& q) { ADOQuerySozlesmeBeforePost(q); };
    events.afterPost = [this](db::Query& q) { ADOQuerySozlesmeAfterPost(q); };
    events.afterScroll = [this](db::Query& q) { ADOQuerySozlesmeAfterScroll(q); };
    events.beforeDelete = [this](db::Query& q) { ADOQuerySozlesmeBeforeDelete(q); };
    events.accessoryNewRecord = [this](db::Query& q) { ADOQueryAksesuarlarNewRecord(q); };
    contract::setUpContractQuery({ADOQuerySozlesme, ADOQueryGecmis, ADOQueryAksesuarlar, ADOQuerySon_Aksesuar},
                                 DSSozlesme, events);
    m_pricing.install();
    fillIn.install();

    // The office's language decides formats and the program's own words before any box is made
    // (a date box takes its form when it is made). An unreadable database leaves Turkish.
    m_translator.useOfficeLanguage();
    ui::setTextLookup([this](const QString& key) { return m_translator.text(key); });

    m_printing = std::make_unique<print::ContractReport>(
        context, print::ContractRows {ADOQuerySozlesme, ADOQueryAksesuarlar, [this](int i) { return extraCharge(i); }});
    buildWindow();
    connect(&DSSozlesme, &db::DataSource::stateChanged, this, [this] { DSSozlesmeStateChange(); });
    DSSozlesmeStateChange();
    connect(&DSSozlesme, &db::DataSource::dataChanged, this, [this] { showSoftWarnings(); });
    connect(&DSSozlesme, &db::DataSource::stateChanged, this, [this] { showSoftWarnings(); });
    connect(&DSSozlesme, &db::DataSource::dataChanged, this, [this] { showWhereWeAre(); });
    connect(&DSSozlesme, &db::DataSource::stateChanged, this, [this] { showWhereWeAre(); });

    // A failing step ends creation there; the window still opens.
    ui::guarded(this, [this] { FormCreate(); });
}

TFormSozlesme::~TFormSozlesme() { ui::setTextLookup(nullptr); }

QString TFormSozlesme::Ceviri_Bul(const QString& key) { return m_translator.Ceviri_Bul(key); }
void TFormSozlesme::Form_Cevir(QWidget* window) { ui::Form_Cevir(m_translator, window); }

void TFormSozlesme::buildWindow()
{
    // Everything lies inside the window at its own size: no command beyond an edge, no scrolling.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("ClientArea"));
    content->setGeometry(0, 0, width(), height());
    const int contentHeight = height();

    auto edit = [&](const char* name, const char* field) {
        return ui::bound<ui::DbEdit>(content, name, &DSSozlesme, field);
    };
    auto dateEdit = [&](const char* name, const char* field) {
        auto* e = ui::bound<ui::DbDateEdit>(content, name, &DSSozlesme, field);
        e->setMinimumWidth(108);
        e->setMaximumWidth(120);
        return e;
    };
    auto timeEdit = [&](const char* name, const char* field) {
        auto* e = ui::bound<ui::DbTimeEdit>(content, name, &DSSozlesme, field);
        e->setFixedWidth(60);
        return e;
    };
    auto memo = [&](const char* name, const char* field) {
        auto* m = ui::bound<ui::DbMemo>(content, name, &DSSozlesme, field);
        m->setFixedHeight(46);
        return m;
    };
    auto searchButton = [&](const char* name) {
        auto* b = named(new QToolButton(content), name);
        b->setIcon(ui::standardIcon(QStyle::SP_FileDialogContentsView));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setFixedSize(24, 22);
        return b;
    };
    auto wideButton = [&](const char* name, const char* key) {
        auto* b = named(new QPushButton(QLatin1String(key), content), name);
        b->setAutoDefault(false);
        return b;
    };

    // Left column: renter, first driver, guarantor.
    auto* left = new QWidget(content);
    left->setGeometry(kMargin, kMargin, kLeftWidth, contentHeight - 2 * kMargin);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(6);

    Group renter(content, QStringLiteral("Kiralayan"));
    DBEdit1 = edit("DBEdit1", "TC_Kimlik_No");
    SpeedButton2 = searchButton("SpeedButton2");
    DBEdit2 = edit("DBEdit2", "Ad");
    DBEdit3 = edit("DBEdit3", "Soyad");
    DBEdit7 = edit("DBEdit7", "Kir_Tel");
    DBMemo1 = memo("DBMemo1", "Kir_Adres");
    BitBtn16 = wideButton("BitBtn16", "Diger_Adresi_Pasaport_Bilgileri");
    renter.add(QStringLiteral("TC_Kimlik_No"), {DBEdit1, SpeedButton2}, true);
    renter.add(QStringLiteral("Ad"), {DBEdit2}, true);
    renter.add(QStringLiteral("Soyad"), {DBEdit3}, true);
    renter.add(QStringLiteral("Telefon"), {DBEdit7});
    renter.add(QStringLiteral("Fatura_Adresi"), {DBMemo1})->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    renter.addWide(BitBtn16);
    leftBox->addWidget(renter.frame);

    Group driver(content, QStringLiteral("Surucu1"));
    DBEdit6 = edit("DBEdit6", "Surucu_TC_Kimlik");
    SpeedButton4 = searchButton("SpeedButton4");
    // The renter drives: "↓ Renter" copies the renter down into the driver's boxes.
    SpeedButton5 = named(new QToolButton(content), "SpeedButton5");
    SpeedButton5->setIcon(ui::standardIcon(QStyle::SP_ArrowDown));
    SpeedButton5->setText(QStringLiteral("Kiralayan"));
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton5->setFocusPolicy(Qt::NoFocus);
    SpeedButton5->setAutoRaise(true);
    SpeedButton5->setFixedHeight(22);
    DBEdit4 = edit("DBEdit4", "Surucu_Ad_Soyad");
    DBEdit5 = edit("DBEdit5", "Dogum_Yeri");
    dxDBDateEdit1 = dateEdit("dxDBDateEdit1", "Dogum_Tar");
    DBEdit8 = edit("DBEdit8", "Ehliyet_No");
    DBEdit9 = edit("DBEdit9", "Ehliyet_Ver_Yer");
    dxDBDateEdit2 = dateEdit("dxDBDateEdit2", "Ehliyet_Tar");
    dxDBDateEdit5 = dateEdit("dxDBDateEdit5", "Ehliyet_Exp_Date");
    dxDBDateEdit2->setMaximumWidth(QWIDGETSIZE_MAX);
    dxDBDateEdit5->setMaximumWidth(QWIDGETSIZE_MAX);
    BitBtn15 = wideButton("BitBtn15", "2_Sofor");
    driver.add(QStringLiteral("TC_Kimlik_No"), {DBEdit6, SpeedButton4, SpeedButton5}, true);
    driver.add(QStringLiteral("Ad_Soyad"), {DBEdit4}, true);
    driver.add(QStringLiteral("D_Y_T"), {DBEdit5, dxDBDateEdit1});
    driver.add(QStringLiteral("Ehliyet_No"), {DBEdit8});
    driver.add(QStringLiteral("Ehl_Ver_Yer"), {DBEdit9});
    driver.add(QStringLiteral("E_V_T_E"), {dxDBDateEdit2, dxDBDateEdit5});
    driver.addWide(BitBtn15);
    leftBox->addWidget(driver.frame);

    Group guarantor(content, QStringLiteral("Kefil_Bilgileri"));
    DBEdit11 = edit("DBEdit11", "Kefil_Ad_Soyad");
    DBEdit14 = edit("DBEdit14", "Kefil_Tel");
    DBMemo2 = memo("DBMemo2", "Kefil_Adres");
    guarantor.add(QStringLiteral("Ad_Soyad"), {DBEdit11});
    guarantor.add(QStringLiteral("Telefon"), {DBEdit14});
    guarantor.add(QStringLiteral("Adres"), {DBMemo2})->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    leftBox->addWidget(guarantor.frame, 1);
    // The soft warnings as text, under the groups where a line has room for a driver's name and
    // the reason; the guarantor's group gives up its spare height while there are any.
    m_warningLabel = named(new QLabel(left), "LabelUyari");
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setTextFormat(Qt::PlainText);
    m_warningLabel->setContentsMargins(4, 0, 4, 0);
    {
        QPalette p = m_warningLabel->palette();
        p.setColor(QPalette::WindowText, QColor(170, 60, 0));
        m_warningLabel->setPalette(p);
    }
    leftBox->addWidget(m_warningLabel);

    // Middle column: rental, vehicle, money.
    auto* middle = new QWidget(content);
    middle->setGeometry(kMargin * 2 + kLeftWidth, kMargin, kMiddleWidth, contentHeight - 2 * kMargin);
    auto* middleBox = new QVBoxLayout(middle);
    middleBox->setContentsMargins(0, 0, 0, 0);
    middleBox->setSpacing(6);

    Group rental(content, QStringLiteral("Kiralama_Bilgisi"));
    dxDBDateEdit3 = dateEdit("dxDBDateEdit3", "Cikis_Tarihi");
    dxDBTimeEdit1 = timeEdit("dxDBTimeEdit1", "Cikis_Saati");
    DBEdit10 = edit("DBEdit10", "Cikis_Ist");
    DBEdit18 = edit("DBEdit18", "Cikis_Km");
    DBEdit21 = edit("DBEdit21", "Cikis_Ben");
    DBEdit23 = edit("DBEdit23", "Gun");
    DBEdit23->setTint(ui::computedTint());
    // Wide enough for a four-digit negative count ("-1234") with the box's margins.
    DBEdit23->setFixedWidth(DBEdit23->fontMetrics().horizontalAdvance(QStringLiteral("-00000")) + 14);
    DBEdit23->setAlignment(Qt::AlignRight);
    dxDBDateEdit4 = dateEdit("dxDBDateEdit4", "Donus_Tarihi");
    dxDBTimeEdit2 = timeEdit("dxDBTimeEdit2", "Donus_Saati");
    DBEdit20 = edit("DBEdit20", "Donus_Ist");
    DBEdit19 = edit("DBEdit19", "Donus_Km");
    DBEdit22 = edit("DBEdit22", "Donus_Ben");
    for (ui::DbEdit* km : {DBEdit18, DBEdit19})
        km->setAlignment(Qt::AlignRight);
    DBComboBox1 = ui::bound<ui::DbComboBox>(content, "DBComboBox1", &DSSozlesme, "Dondu");
    {
        QFont f = DBComboBox1->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        DBComboBox1->setFont(f);
        QPalette p = DBComboBox1->palette();
        p.setColor(QPalette::Text, Qt::red);
        p.setColor(QPalette::ButtonText, Qt::red);
        DBComboBox1->setPalette(p);
    }
    rental.add(QStringLiteral("Cikis_Zamani"), {dxDBDateEdit3, dxDBTimeEdit1});
    rental.add(QStringLiteral("Cikis_Yeri"), {DBEdit10});
    rental.add(QStringLiteral("C_KM_BEN"), {DBEdit18, DBEdit21});
    rental.add(QStringLiteral("Don_Gereken_Zaman"), {DBEdit23, dxDBDateEdit4, dxDBTimeEdit2});
    rental.add(QStringLiteral("Donecegi_Yer"), {DBEdit20});
    rental.add(QStringLiteral("Dns_KM_Benzin"), {DBEdit19, DBEdit22});
    rental.add(QStringLiteral("Durum"), {DBComboBox1}, false, true);
    middleBox->addWidget(rental.frame);

    Group vehicle(content, QStringLiteral("Kiralanan_Arac"));
    DBEdit12 = edit("DBEdit12", "Arac_Plaka");
    SpeedButton1 = searchButton("SpeedButton1");
    DBEdit13 = edit("DBEdit13", "Marka");
    DBEdit15 = edit("DBEdit15", "Tip");
    DBEdit16 = edit("DBEdit16", "Model");
    DBEdit17 = edit("DBEdit17", "Renk");
    vehicle.add(QStringLiteral("Plaka"), {DBEdit12, SpeedButton1}, true);
    vehicle.add(QStringLiteral("Marka"), {DBEdit13}, true);
    vehicle.add(QStringLiteral("Tipi"), {DBEdit15}, true);
    vehicle.add(QStringLiteral("Model"), {DBEdit16});
    vehicle.add(QStringLiteral("Renk"), {DBEdit17});
    middleBox->addWidget(vehicle.frame);

    Group money(content, QStringLiteral("Finansal_Bilgiler"));
    DBEdit29 = edit("DBEdit29", "Gunluk");
    DBEdit24 = edit("DBEdit24", "Kira_Tutari");
    BitBtn13 = wideButton("BitBtn13", "Diger_Ucretler");
    DBEdit25 = edit("DBEdit25", "Ek_Tutar");
    DBEdit25->setReadOnly(true);
    DBEdit25->setTint(ui::computedTint());
    DBEdit26 = edit("DBEdit26", "Toplam");
    DBEdit30 = named(new RateEdit(content, [this] { return Ceviri_Bul(QStringLiteral("Vergi_Orani_Gecersiz")); }),
                     "DBEdit30");
    DBEdit30->bind(&DSSozlesme, QStringLiteral("Vergi_Oran"));
    DBEdit30->setAlignment(Qt::AlignRight);
    DBEdit30->setFixedWidth(DBEdit30->fontMetrics().horizontalAdvance(QStringLiteral("00,00")) + 12);
    DBEdit27 = edit("DBEdit27", "Vergi");
    DBEdit27->setReadOnly(true);
    DBEdit27->setTint(ui::computedTint());
    DBEdit28 = edit("DBEdit28", "Genel_Toplam");
    const QColor blue(0, 0, 160);
    for (ui::DbEdit* amount : {DBEdit29, DBEdit24, DBEdit25, DBEdit26, DBEdit27, DBEdit28}) {
        amount->setAlignment(Qt::AlignRight);
        amount->setMaximumWidth(170);
    }
    money.add(QStringLiteral("Gunluk_Kira"), {DBEdit29});
    money.add(QStringLiteral("Kira_Tutar"), {DBEdit24});
    money.addSeparator();
    money.addWide(BitBtn13);
    money.add(QStringLiteral("Ek_Masraflar"), {DBEdit25});
    money.addSeparator();
    money.add(QStringLiteral("Toplam_Tutar"), {DBEdit26}, false, true, blue);
    money.addCaptioned(named(new TaxCaption(content, DBEdit30, DBEdit27, blue), "VergiBaslik"), DBEdit27);
    money.add(QStringLiteral("Genel_Toplam"), {DBEdit28}, false, true, blue);
    {
        QFont f = DBEdit28->font();
        f.setBold(true);
        DBEdit28->setFont(f);
    }
    middleBox->addWidget(money.frame, 1);

    // Right column: the commands.
    auto* commands = new QFrame(content);
    commands->setFrameShape(QFrame::StyledPanel);
    commands->setGeometry(kMargin * 3 + kLeftWidth + kMiddleWidth, kMargin, kCommandWidth, contentHeight - 2 * kMargin);
    auto* commandBox = new QVBoxLayout(commands);
    commandBox->setContentsMargins(8, 4, 8, 8);
    commandBox->setSpacing(5);
    {
        QLabel* caption = captionLabel(QStringLiteral("Islemler"), commands, false, true);
        QFont f = caption->font();
        f.setPointSizeF(f.pointSizeF() + 1);
        caption->setFont(f);
        commandBox->addWidget(caption);
    }
    auto command = [&](QWidget* parent, const char* name, const char* key, QStyle::StandardPixmap icon) {
        QPushButton* b = named(new ui::CommandButton(ui::standardIcon(icon), QString::fromUtf8(key), parent), name);
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
        return b;
    };
    auto emphasise = [](QPushButton* b, const QColor& colour) {
        QFont f = b->font();
        f.setBold(true);
        f.setUnderline(true);
        b->setFont(f);
        if (colour.isValid()) {
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, colour);
            b->setPalette(p);
        }
    };
    BitBtn1 = command(commands, "BitBtn1", "Yeni", QStyle::SP_FileIcon);
    BitBtn2 = command(commands, "BitBtn2", "Kaydet", QStyle::SP_DialogSaveButton);
    BitBtn3 = command(commands, "BitBtn3", "Degistir", QStyle::SP_FileDialogDetailedView);
    BitBtn18 = command(commands, "BitBtn18", "Uzat", QStyle::SP_MediaSeekForward);
    BitBtn4 = command(commands, "BitBtn4", "Sil", QStyle::SP_TrashIcon);
    BitBtn5 = command(commands, "BitBtn5", "Iptal", QStyle::SP_DialogCancelButton);
    BitBtn14 = command(commands, "BitBtn14", "Ekipmanlar", QStyle::SP_DirIcon);
    BitBtn12 = command(commands, "BitBtn12", "Memo", QStyle::SP_FileDialogInfoView);
    BitBtn6 = command(commands, "BitBtn6", "SOZ_ARA", QStyle::SP_FileDialogContentsView);
    emphasise(BitBtn6, QColor());
    BitBtn17 = command(commands, "BitBtn17", "Filo_Tahtasi", QStyle::SP_DesktopIcon);
    BitBtn10 = command(commands, "BitBtn10", "Soz_Yaz", QStyle::SP_FileDialogListView);
    emphasise(BitBtn10, Qt::red);
    BitBtn9 = command(commands, "BitBtn9", "Boş Sözleşme", QStyle::SP_FileIcon);
    emphasise(BitBtn9, QColor(0, 0, 200));
    BitBtn7 = command(commands, "BitBtn7", "Firma_Bilgileri", QStyle::SP_ComputerIcon);
    BitBtn8 = command(commands, "BitBtn8", "Soz_Maddeleri", QStyle::SP_FileDialogStart);
    BitBtn11 = command(commands, "BitBtn11", "Kapat", QStyle::SP_DialogCloseButton);
    // Where the clerk is: the contract's number and mode at a glance, and what happened last.
    m_modeLabel = named(new QLabel(commands), "LabelMod");
    m_modeLabel->setAlignment(Qt::AlignCenter);
    m_modeLabel->setWordWrap(true);
    m_modeLabel->setAutoFillBackground(true);
    m_modeLabel->setMargin(3);
    {
        QFont f = m_modeLabel->font();
        f.setBold(true);
        m_modeLabel->setFont(f);
    }
    commandBox->addWidget(m_modeLabel);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn18, BitBtn4, BitBtn5, BitBtn14, BitBtn12, BitBtn6, BitBtn17,
                           BitBtn10, BitBtn9, BitBtn7, BitBtn8})
        commandBox->addWidget(b);
    commandBox->addStretch(1);
    m_statusLabel = named(new QLabel(commands), "LabelDurum");
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_statusLabel->setTextFormat(Qt::PlainText);
    commandBox->addWidget(m_statusLabel);
    commandBox->addWidget(BitBtn11);

    // Tab order: the commands, then the groups in their order, the notes button last.
    ui::setTabChain(this,
                    {BitBtn1,       BitBtn2,       BitBtn3,       BitBtn18,      BitBtn4,       BitBtn5,
                     BitBtn6,       BitBtn17,      BitBtn7,       BitBtn8,       BitBtn9,       BitBtn10,
                     BitBtn11,      BitBtn14,      DBEdit1,       DBEdit2,       DBEdit3,       DBEdit7,
                     DBMemo1,       BitBtn16,      DBEdit6,       DBEdit4,       DBEdit5,       dxDBDateEdit1,
                     DBEdit8,       DBEdit9,       dxDBDateEdit2, dxDBDateEdit5, BitBtn15,      DBEdit11,
                     DBEdit14,      DBMemo2,       dxDBDateEdit3, dxDBTimeEdit1, DBEdit10,      DBEdit18,
                     DBEdit21,      DBEdit23,      dxDBDateEdit4, dxDBTimeEdit2, DBEdit20,      DBEdit19,
                     DBEdit22,      DBComboBox1,   DBEdit12,      DBEdit13,      DBEdit15,      DBEdit16,
                     DBEdit17,      DBEdit29,      DBEdit24,      BitBtn13,      DBEdit25,      DBEdit26,
                     DBEdit30,      DBEdit27,      DBEdit28,      BitBtn12});
    // The tinted boxes stay in the chain without a Tab stop: Tab passes them by, and Tab out of
    // one reached by a click goes on to the control after it.

    ui::KeyNavigator::install(this);

    auto click = [this](QAbstractButton* b, void (TFormSozlesme::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    click(BitBtn1, &TFormSozlesme::BitBtn1Click);
    click(BitBtn2, &TFormSozlesme::BitBtn2Click);
    click(BitBtn3, &TFormSozlesme::BitBtn3Click);
    click(BitBtn4, &TFormSozlesme::BitBtn4Click);
    click(BitBtn5, &TFormSozlesme::BitBtn5Click);
    click(BitBtn18, &TFormSozlesme::BitBtn18Click);
    click(BitBtn11, &TFormSozlesme::BitBtn11Click);
    click(BitBtn14, &TFormSozlesme::BitBtn14Click);
    click(BitBtn13, &TFormSozlesme::BitBtn13Click);
    click(BitBtn12, &TFormSozlesme::BitBtn12Click);
    click(BitBtn6, &TFormSozlesme::BitBtn6Click);
    click(BitBtn17, &TFormSozlesme::BitBtn17Click);
    click(BitBtn9, &TFormSozlesme::BitBtn9Click);
    click(BitBtn10, &TFormSozlesme::BitBtn10Click);
    click(SpeedButton1, &TFormSozlesme::SpeedButton1Click);
    click(SpeedButton2, &TFormSozlesme::SpeedButton2Click);
    click(SpeedButton4, &TFormSozlesme::SpeedButton4Click);
    click(SpeedButton5, &TFormSozlesme::renterDrives);
    for (ui::DbEdit* key : {DBEdit1, DBEdit6, DBEdit12})
        key->setTrimmed(true);
    // The search buttons take no focus: F4 in their box opens them.
    for (QWidget* box :
         {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit6), static_cast<QWidget*>(DBEdit12)})
        box->installEventFilter(this);
    click(BitBtn15, &TFormSozlesme::BitBtn15Click);
    click(BitBtn16, &TFormSozlesme::BitBtn16Click);
    click(BitBtn7, &TFormSozlesme::BitBtn7Click);
    click(BitBtn8, &TFormSozlesme::BitBtn8Click);

    installShortcuts();

    // Leaving a date, the day count or an amount brings days and money in line.
    auto onExit = [this](ui::DbEdit* box, void (contract::Pricing::*rule)()) {
        connect(box, &ui::DbEdit::exited, this, [this, rule] { ui::guarded(this, [&] { (m_pricing.*rule)(); }); });
    };
    onExit(dxDBDateEdit3, &contract::Pricing::outDateLeft);
    onExit(DBEdit23, &contract::Pricing::dayCountLeft);
    onExit(dxDBDateEdit4, &contract::Pricing::returnDateLeft);
    onExit(DBEdit29, &contract::Pricing::dailyRateLeft);
    onExit(DBEdit24, &contract::Pricing::rentLeft);
    onExit(DBEdit26, &contract::Pricing::totalLeft);
    onExit(DBEdit30, &contract::Pricing::taxRateLeft);

    // The same car twice at the same time: asked whichever way the plate or the dates came, after
    // the rules above have moved the dates.
    connect(DBEdit12, &ui::DbEdit::exited, this, [this] { ui::guarded(this, [&] { checkVehicleLeft(DBEdit12); }); });
    for (ui::DbEdit* box : {static_cast<ui::DbEdit*>(dxDBDateEdit3), static_cast<ui::DbEdit*>(dxDBTimeEdit1),
                            DBEdit23, static_cast<ui::DbEdit*>(dxDBDateEdit4), static_cast<ui::DbEdit*>(dxDBTimeEdit2)})
        connect(box, &ui::DbEdit::exited, this, [this, box] { ui::guarded(this, [&] { checkVehicleLeft(box); }); });
    // A plate is stored in one form, however it was typed or pasted.
    DBEdit12->setTextForm([](const QString& typed) { return db::plate::storedForm(typed); });
}

void TFormSozlesme::FormCreate()
{
    // The start has said the server is out of reach; the window opens empty, in its own words.
    if (DataModule1.serverUnreachable()) {
        DSSozlesmeStateChange();
        return;
    }
    // The table read once for the captions and the texts asked for below.
    const i18n::Translator::Pass pass(m_translator);
    Form_Cevir(this);
    m_labelTexts.clear(); // read again in the window's new words
    shell::Kisayol_Olustur(shell::programFile(DataModule1.Program_Yolu), 0);
    const QString searchTip = Ceviri_Bul(QStringLiteral("Ara_F4"));
    for (QWidget* w :
         std::initializer_list<QWidget*> {SpeedButton1, SpeedButton2, SpeedButton4, DBEdit1, DBEdit6, DBEdit12})
        w->setToolTip(searchTip);
    SpeedButton5->setToolTip(Ceviri_Bul(QStringLiteral("Kiralayan_Surer")) + QStringLiteral(" (")
                             + QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    ADOQuerySozlesme.close();
    ADOQuerySozlesme.open();
    DataModule1.ADOQueryFirma_.open();
    // A file that cannot be written is for looking up: nothing starts an edit that could only
    // fail to store (and then keep the window from closing).
    m_readOnly = DataModule1.ADOConnection1.isOpen() && DataModule1.ADOConnection1.isReadOnly();
    for (db::DataSource* source : {&DSSozlesme, &DSAksesuarlar, &DataModule1.DSFirma_})
        source->setAutoEdit(!m_readOnly);
    DSSozlesmeStateChange();
    if (m_readOnly)
        setStatus(m_translator.text(QStringLiteral("Salt_Okunur_Durum")));
    DBComboBox1->clear();
    DBComboBox1->addItem(texts().Kirada);
    DBComboBox1->addItem(texts().Rezervasyon);
    DBComboBox1->addItem(texts().Dondu);
    m_title = windowTitle();
    // A message names the box by its caption, also where one label serves two boxes.
    for (const auto& [box, captionOf] :
         std::initializer_list<std::pair<QWidget*, QWidget*>> {{DBEdit21, DBEdit18},
                                                               {dxDBTimeEdit1, dxDBDateEdit3},
                                                               {DBEdit23, dxDBDateEdit4},
                                                               {dxDBTimeEdit2, dxDBDateEdit4},
                                                               {DBEdit22, DBEdit19},
                                                               {dxDBDateEdit1, DBEdit5},
                                                               {dxDBDateEdit5, dxDBDateEdit2}})
        box->setAccessibleName(ui::controlCaption(captionOf));
    for (const auto& [button, tip] : m_shortcutTips)
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text().remove(QLatin1Char('&')), tip));
    showWhereWeAre();
}

void TFormSozlesme::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_startFocusDone) {
        m_startFocusDone = true;
        BitBtn1->setFocus(Qt::OtherFocusReason);
    }
}

void TFormSozlesme::DSSozlesmeStateChange()
{
    const bool editing = ADOQuerySozlesme.isEditing();
    const QList<QPushButton*> whileEditing {BitBtn2, BitBtn5};
    // The board, like the contract search, opens another contract: not over pending typing.
    const QList<QPushButton*> otherwise {BitBtn1, BitBtn3, BitBtn4, BitBtn6, BitBtn17};
    // A command pressed from the keyboard disables itself (Edit on an empty window): the focus
    // stays at its place in the commands, on the command that now stores, never wandering down
    // the column to one that throws the new contract away or opens another window.
    QWidget* focused = QApplication::focusWidget();
    const QList<QPushButton*>& goingOff = editing ? otherwise : whileEditing;
    const bool focusGoesOff =
        std::any_of(goingOff.begin(), goingOff.end(), [&](QPushButton* b) { return b == focused; });
    for (QPushButton* b : editing ? whileEditing : otherwise)
        b->setEnabled(true);
    if (focusGoesOff)
        (editing ? BitBtn2 : BitBtn1)->setFocus(Qt::OtherFocusReason);
    for (QPushButton* b : goingOff)
        b->setEnabled(false);
    if (m_readOnly) {
        for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn18, BitBtn4})
            b->setEnabled(false);
    }
}

bool TFormSozlesme::postPending()
{
    if (!ADOQuerySozlesme.isEditing())
        return true;
    return ui::guarded(this, [this] { ADOQuerySozlesme.post(); });
}

void TFormSozlesme::BitBtn1Click()
{
    ADOQuerySozlesme.append();
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormSozlesme::BitBtn2Click()
{
    try {
        ADOQuerySozlesme.post();
    } catch (const db::DbError& e) {
        // Another desk stored or deleted this contract after it was read here. What the clerk
        // typed stays in the boxes until they choose to see the stored contract.
        const qint64 kimlik = e.value().toLongLong();
        if (e.reason() == db::DbError::Reason::DeletedElsewhere) {
            ui::prompts().message(this, m_translator.text(QStringLiteral("Baska_Masa_Baslik")),
                                  m_translator.text(QStringLiteral("Sozlesme_Baska_Masada_Silindi")).arg(kimlik),
                                  ui::Icon::Warning);
            throw db::Abort();
        }
        if (e.reason() != db::DbError::Reason::ChangedElsewhere)
            throw;
        if (ui::prompts().question(this, m_translator.text(QStringLiteral("Baska_Masa_Baslik")),
                                   m_translator.text(QStringLiteral("Sozlesme_Baska_Masada_Degisti")).arg(kimlik))
            == ui::Answer::Yes) {
            ADOQuerySozlesme.cancel();
            loadContract(kimlik);
        }
        throw db::Abort();
    }
}

void TFormSozlesme::BitBtn3Click() { ADOQuerySozlesme.edit(); }

void TFormSozlesme::BitBtn4Click()
{
    if (!ADOQuerySozlesme.isActive() || ADOQuerySozlesme.isEmpty())
        return;
    if (ui::prompts().question(this, texts().Delete_Baslik, texts().Delete_Soru) != ui::Answer::Yes)
        return;
    // The contract and its accessories go together or not at all.
    const qint64 kimlik = ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger();
    try {
        db::Transaction t(DataModule1.ADOConnection1);
        ADOQuerySozlesme.remove();
        t.commit();
        setStatus(m_translator.text(QStringLiteral("Sozlesme_Silindi")).arg(kimlik));
    } catch (...) {
        // Nothing was deleted: show the contract and its accessories as they are stored.
        ui::guarded(this, [&] { loadContract(kimlik); });
        throw;
    }
}

bool TFormSozlesme::hasTyping() const
{
    if (!ADOQuerySozlesme.isEditing())
        return false;
    if (ADOQuerySozlesme.isModified())
        return true;
    // Text still in the box being typed in counts too, though it is not written yet.
    for (const QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        if (const ui::FieldLink* link = ui::FieldLink::of(w); link && link->isModified())
            return true;
    }
    return false;
}

void TFormSozlesme::BitBtn5Click()
{
    // Typing goes only after a question; a new contract nobody typed in, or an edit that changed
    // nothing, goes at once: there is nothing to lose.
    if (hasTyping()
        && ui::prompts().question(this, Ceviri_Bul(QStringLiteral("Iptal")), Ceviri_Bul(QStringLiteral("Iptal_Soru")))
               != ui::Answer::Yes)
        return;
    ADOQuerySozlesme.cancel();
    setStatus(m_translator.text(QStringLiteral("Degisiklik_Iptal")));
}

void TFormSozlesme::BitBtn11Click() { close(); }

void TFormSozlesme::BitBtn18Click()
{
    const bool editing = ADOQuerySozlesme.isEditing();
    if (!ADOQuerySozlesme.isActive() || (!editing && ADOQuerySozlesme.isEmpty()))
        return; // no contract shown
    auto field = [this](const char* name) -> db::Field& { return ADOQuerySozlesme.fieldByName(QLatin1String(name)); };
    const auto timeOf = [&](const char* name) { return field(name).isNull() ? QTime() : field(name).asTime(); };
    const auto dateOf = [&](const char* name) {
        const QDate d = field(name).asDate();
        return db::isZeroDate(d) ? QDate() : d;
    };
    const TFormUzat::Rental rental {dateOf("Cikis_Tarihi"), timeOf("Cikis_Saati"), dateOf("Donus_Tarihi"),
                                    timeOf("Donus_Saati")};
    if (!rental.out.isValid()) {
        // No out date, no days to count: said as the soft warning says it.
        ui::prompts().message(this, Ceviri_Bul(QStringLiteral("Uzat_Baslik")),
                              Ceviri_Bul(QStringLiteral("Uyari_Tarih_Bos")), ui::Icon::Warning);
        dxDBDateEdit3->setFocus(Qt::OtherFocusReason);
        return;
    }
    TFormUzat form(m_context, rental, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The notes say so, with today's date: checked before anything changes, so a note that
    // does not fit leaves the contract as it was.
    const QString from = rental.back.isValid() ? TFormUzat::dayText(rental.back, rental.backTime) : QString();
    const QString note = Ceviri_Bul(QStringLiteral("Uzatma_Notu"))
                             .arg(fmt::date(clock().date()), from,
                                  TFormUzat::dayText(form.newDate(), form.newTime()));
    const QString notes = field("Aciklama").asString();
    const QString withNote = notes.isEmpty() ? note : notes + QLatin1Char('\n') + note;
    const int room = field("Aciklama").size();
    if (room > 0 && withNote.size() > room) {
        ui::prompts().message(this, Ceviri_Bul(QStringLiteral("Uzat_Baslik")),
                              Ceviri_Bul(QStringLiteral("Uzatma_Notu_Sigmiyor")).arg(room).arg(note),
                              ui::Icon::Warning);
        return;
    }
    if (!editing)
        ADOQuerySozlesme.edit();
    m_pricing.extendTo(form.newDate(), form.newTime());
    field("Aciklama").setAsString(withNote);
    setStatus(Ceviri_Bul(QStringLiteral("Uzatildi_Durum")).arg(TFormUzat::dayText(form.newDate(), form.newTime())));
}

void TFormSozlesme::BitBtn13Click()
{
    // The extras are edited on the contract itself; nothing is stored here.
    TFormEk_Bedeller form(*this);
    form.exec();
}

void TFormSozlesme::BitBtn12Click()
{
    TFormMemo form(*this);
    form.exec();
}

void TFormSozlesme::BitBtn15Click()
{
    TFormSofor2 form(*this);
    form.exec();
}

void TFormSozlesme::BitBtn16Click()
{
    TFormEv_Adresi form(*this);
    form.exec();
}

void TFormSozlesme::BitBtn14Click()
{
    // The contract is stored first, so that every accessory row can refer to its number.
    if (!postPending())
        return;
    TFormAksesuarlar form(*this);
    form.exec();
}

void TFormSozlesme::BitBtn7Click()
{
    // A contract that cannot be stored keeps the window closed.
    if (!postPending())
        return;
    TFormFirma_Bilgisi form(m_context, this);
    form.exec();
}

void TFormSozlesme::BitBtn8Click()
{
    if (!postPending())
        return;
    TFormSozlesme_Madde form(m_context, this);
    form.exec();
}

void TFormSozlesme::closeEvent(QCloseEvent* event)
{
    bool closing = false;
    ui::guarded(this, [&] { closing = mayClose(); });
    event->setAccepted(closing);
}

bool TFormSozlesme::mayClose()
{
    if (!ADOQuerySozlesme.isEditing())
        return true;
    if (!hasTyping()) {
        ADOQuerySozlesme.cancel(); // nothing typed: nothing to ask about
        return true;
    }
    // The texts as labelText reads them: a file gone unreadable must not keep the window open.
    switch (ui::prompts().questionWithCancel(this, labelText(QStringLiteral("Kapat")),
                                             labelText(QStringLiteral("Kaydedilsin_Mi")))) {
    case ui::Answer::Yes:
        return postPending(); // a refused store keeps the window open, with the typing
    case ui::Answer::No:
        ADOQuerySozlesme.cancel();
        return true;
    default:
        return false; // Cancel: back to the contract as typed
    }
}

void TFormSozlesme::loadContract(qint64 kimlik) { m_rules.loadContract(kimlik); }

bool TFormSozlesme::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        QToolButton* button = watched == DBEdit1 ? SpeedButton2 : watched == DBEdit6 ? SpeedButton4 : SpeedButton1;
        button->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormSozlesme::BitBtn6Click()
{
    TFormSozlesme_Ara form(m_context, this);
    if (form.exec() == QDialog::Accepted && form.chosenContract() > 0)
        openChosen(form.chosenContract());
}

void TFormSozlesme::whoHadItKey()
{
    // As the contract search: another contract is not opened over one being typed.
    if (!BitBtn6->isEnabled())
        return;
    TFormKim_Kullaniyordu form(m_context, this);
    if (form.exec() == QDialog::Accepted && form.chosenContract() > 0)
        openChosen(form.chosenContract());
}

void TFormSozlesme::openChosen(qint64 kimlik)
{
    loadContract(kimlik);
    setStatus(m_translator.text(QStringLiteral("Sozlesme_Acildi")).arg(kimlik));
}

void TFormSozlesme::BitBtn17Click()
{
    TFormFilo_Tahtasi form(m_context, this);
    if (form.exec() != QDialog::Accepted)
        return;
    switch (form.choice()) {
    case TFormFilo_Tahtasi::Choice::Contract:
        openChosen(form.chosenContract());
        break;
    case TFormFilo_Tahtasi::Choice::NewContract:
        newContractFor(form.chosenPlate(), form.chosenDay());
        break;
    case TFormFilo_Tahtasi::Choice::None:
        break;
    }
}

void TFormSozlesme::newContractFor(const QString& plate, const QDate& day)
{
    BitBtn1Click();
    // The day first, so the vehicle's clash check looks at the days of this contract.
    ADOQuerySozlesme.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsDate(day);
    ADOQuerySozlesme.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(day.addDays(1));
    m_pricing.outDateLeft();
    // A day still to come is a reservation.
    if (day > clock().date())
        ADOQuerySozlesme.fieldByName(QStringLiteral("Dondu")).setAsString(texts().Rezervasyon);
    if (!vehicleFree(plate))
        return;
    // Through the field, as typed: the vehicle's fill-in runs.
    putKey(QStringLiteral("Arac_Plaka"), plate);
}

void TFormSozlesme::putKey(const QString& column, const QString& value)
{
    if (!ADOQuerySozlesme.isEditing())
        ADOQuerySozlesme.edit(); // on an empty window this starts a new contract
    ADOQuerySozlesme.fieldByName(column).setAsString(
        column == QLatin1String("Arac_Plaka") ? db::plate::storedForm(value) : value);
}

void TFormSozlesme::SpeedButton2Click()
{
    TFormKiralayan form(m_context, this);
    // OK on an empty list chooses nothing: the contract stays as it was.
    if (form.exec() != QDialog::Accepted || !form.hasChoice())
        return;
    putKey(QStringLiteral("TC_Kimlik_No"),
           form.ADOQueryKiralayan.fieldByName(QStringLiteral("TC_Kimlik_No")).asString());
    fillIn.Doldurma_Modu = QStringLiteral("HAYIR");
}

void TFormSozlesme::SpeedButton4Click()
{
    TFormKefil_Ara form(m_context, this);
    if (form.exec() != QDialog::Accepted || !form.hasChoice())
        return;
    putKey(QStringLiteral("Surucu_TC_Kimlik"),
           form.ADOQueryKefil.fieldByName(QStringLiteral("Surucu_TC_Kimlik")).asString());
    fillIn.Doldurma_Modu = QStringLiteral("HAYIR");
}

void TFormSozlesme::renterDrives()
{
    db::Query& q = ADOQuerySozlesme;
    if (m_readOnly || !q.isActive() || (!q.isEditing() && q.isEmpty()))
        return;
    // The button takes no focus: the renter's box being typed in is written first, and the
    // clerk stays in it.
    QPointer<QWidget> typing = focusWidget();
    if (!ui::leaveFocusedControl(this))
        return;
    const auto backToTyping = qScopeGuard([&] {
        if (typing && !focusWidget() && typing->isEnabled() && typing->isVisible())
            typing->setFocus(Qt::OtherFocusReason);
    });
    const QString number = q.fieldByName(QStringLiteral("TC_Kimlik_No")).asString();
    const QString name = (q.fieldByName(QStringLiteral("Ad")).asString() + QLatin1Char(' ')
                          + q.fieldByName(QStringLiteral("Soyad")).asString())
                             .trimmed();
    if (number.isEmpty() && name.isEmpty())
        return; // no renter yet: nothing to copy
    // The number first, as if typed: the driver's fill-in brings the licence from history; the
    // renter's name as it stands in this contract then has the last word.
    putKey(QStringLiteral("Surucu_TC_Kimlik"), number);
    fillIn.Doldurma_Modu = QStringLiteral("HAYIR");
    q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).setAsString(name);
}

void TFormSozlesme::SpeedButton1Click()
{
    TFormArac_Ara form(m_context, this);
    const bool shown = ADOQuerySozlesme.isActive() && (ADOQuerySozlesme.isEditing() || !ADOQuerySozlesme.isEmpty());
    const QDate out = shown ? ADOQuerySozlesme.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate() : clock().date();
    const QDate back = shown ? ADOQuerySozlesme.fieldByName(QStringLiteral("Donus_Tarihi")).asDate() : out.addDays(1);
    form.DateTimePicker1->setDate(db::isZeroDate(out) ? clock().date() : out);
    if (!db::isZeroDate(out) && !db::isZeroDate(back))
        form.setContractPeriod(out, back);
    // A rental's bar opens its contract, but not over a contract being typed.
    form.setOpensContracts(!ADOQuerySozlesme.isEditing());
    if (form.exec() != QDialog::Accepted)
        return;
    if (form.chosenContract() > 0) {
        openChosen(form.chosenContract());
        return;
    }
    if (!form.hasChoice())
        return;
    const QString plate = form.ADOQueryArac.fieldByName(QStringLiteral("Arac_Plaka")).asString();
    if (!vehicleFree(plate))
        return;
    putKey(QStringLiteral("Arac_Plaka"), plate);
}

namespace {

// A day as the clerk reads it, with its time when the contract has one.
QString dayText(const QDateTime& at, bool timed)
{
    return timed ? fmt::date(at.date()) + QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm"))
                 : fmt::date(at.date());
}

} // namespace

qint64 TFormSozlesme::shownNumber() const
{
    const bool shown = ADOQuerySozlesme.isActive() && (ADOQuerySozlesme.isEditing() || !ADOQuerySozlesme.isEmpty());
    return shown ? ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger() : 0;
}

QString TFormSozlesme::clashAnswerKey(const QString& plate) const
{
    const std::optional<contract::RentalSpan> span = m_rules.wantedSpan();
    if (!span)
        return {};
    return db::plate::key(plate) + QLatin1Char('|') + span->out.toString(Qt::ISODate) + QLatin1Char('|')
           + span->back.toString(Qt::ISODate);
}

bool TFormSozlesme::vehicleFree(const QString& plate)
{
    if (plate.trimmed().isEmpty())
        return true;
    const QString answerKey = clashAnswerKey(plate);
    if (answerKey.isEmpty() || m_clashTaken.value(shownNumber()).contains(answerKey))
        return true;
    const QList<contract::Clash> clashes = m_rules.clashes(plate);
    if (clashes.isEmpty())
        return true;
    const contract::Clash& c = clashes.first();
    const QString text =
        Ceviri_Bul(QStringLiteral("Arac_Cakisma"))
            .arg(c.number)
            .arg(dayText(c.span.out, c.span.outTimed), dayText(c.span.back, c.span.backTimed), c.driver);
    if (ui::prompts().question(this, Ceviri_Bul(QStringLiteral("Arac_Cakisma_Baslik")), text) != ui::Answer::Yes)
        return false;
    m_clashTaken[shownNumber()].insert(answerKey);
    return true;
}

void TFormSozlesme::checkVehicleLeft(QWidget* box)
{
    if (!ADOQuerySozlesme.isEditing())
        return;
    if (vehicleFree(ADOQuerySozlesme.fieldByName(QStringLiteral("Arac_Plaka")).asString()))
        return;
    // A store asked for by the same key (F2 typed in the box) has had its answer.
    m_clashJustRefused = true;
    QTimer::singleShot(0, this, [this] { m_clashJustRefused = false; });
    ui::refocusLater(box);
}

void TFormSozlesme::showSoftWarnings()
{
    static const QColor warningTint(255, 196, 160);
    const QHash<QString, QWidget*> boxes {{QStringLiteral("Ehliyet_Exp_Date"), dxDBDateEdit5},
                                          {QStringLiteral("Sofor2_Exp_Date"), BitBtn15},
                                          {QStringLiteral("Donus_Km"), DBEdit19},
                                          {QStringLiteral("Donus_Tarihi"), dxDBDateEdit4},
                                          {QStringLiteral("Cikis_Tarihi"), dxDBDateEdit3},
                                          {QStringLiteral("Dogum_Tar"), dxDBDateEdit1},
                                          {QStringLiteral("Sofor2_Dog_Tar"), BitBtn15}};
    QHash<QWidget*, QStringList> tips;
    QStringList all;
    for (const contract::SoftWarning& w : contract::softWarnings(ADOQuerySozlesme)) {
        QString text = labelText(w.key);
        QWidget* box = boxes.value(w.field);
        QString line;
        if (w.driver != contract::SoftWarning::Driver::None) {
            // A driver's warning names the driver: by name, or by role while the name is empty.
            const bool first = w.driver == contract::SoftWarning::Driver::First;
            const QString who =
                !w.driverName.isEmpty() ? w.driverName : labelText(QLatin1String(first ? "Surucu1" : "2_Sofor"));
            text = who + QStringLiteral(": ") + text;
            line = text;
        } else {
            const QString caption = box ? ui::controlCaption(box) : QString();
            line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
        }
        if (!all.contains(line))
            all << line;
        if (!tips[box].contains(text))
            tips[box] << text;
    }
    // The warnings as text too, not only as tooltips.
    if (m_warningLabel)
        m_warningLabel->setText(all.join(QLatin1Char('\n')));
    // A box's own tooltip (a button's keys) is kept under the warnings and back once they go.
    static const char* const ownTip = "toolTipBeforeWarning";
    for (QWidget* box : std::as_const(m_warned)) {
        if (!tips.contains(box)) {
            box->setPalette(QPalette());
            box->setToolTip(box->property(ownTip).toString());
            box->setProperty(ownTip, QVariant());
        }
    }
    m_warned.clear();
    for (auto it = tips.constBegin(); it != tips.constEnd(); ++it) {
        QWidget* box = it.key();
        if (!box)
            continue;
        QPalette p = box->palette();
        p.setColor(QPalette::Base, warningTint);
        p.setColor(QPalette::Button, warningTint);
        box->setPalette(p);
        if (!box->property(ownTip).isValid())
            box->setProperty(ownTip, box->toolTip());
        QStringList tip = it.value();
        if (const QString own = box->property(ownTip).toString(); !own.isEmpty())
            tip << own;
        box->setToolTip(tip.join(QLatin1Char('\n')));
        m_warned << box;
    }
}

void TFormSozlesme::installShortcuts()
{
    // As Turkish office programs have them; none takes a key the boxes or the rules use.
    const std::initializer_list<std::pair<QPushButton*, QList<QKeySequence>>> keys {
        {BitBtn1, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {BitBtn2, {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {BitBtn3, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {BitBtn18, {QKeySequence(Qt::CTRL | Qt::Key_U)}},
        {BitBtn6, {QKeySequence(Qt::Key_F3)}},
        {BitBtn17, {QKeySequence(Qt::Key_F6)}},
        {BitBtn10, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {BitBtn14, {QKeySequence(Qt::Key_F7)}},
        {BitBtn12, {QKeySequence(Qt::Key_F8)}},
        {BitBtn13, {QKeySequence(Qt::Key_F9)}},
        {BitBtn15, {QKeySequence(Qt::Key_F10)}},
        {BitBtn16, {QKeySequence(Qt::Key_F11)}},
    };
    for (const auto& [button, sequences] : keys) {
        QStringList shown;
        for (const QKeySequence& k : sequences) {
            auto* shortcut = new QShortcut(k, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, b = button] { runByKey(b); });
            shown << k.toString(QKeySequence::NativeText);
        }
        m_shortcutTips.append({button, shown.join(QStringLiteral(", "))});
    }
    // Who had a car at a given minute (a fine, a toll), beside the contract search's F3.
    auto* whoHadIt = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    whoHadIt->setContext(Qt::WindowShortcut);
    connect(whoHadIt, &QShortcut::activated, this, [this] { ui::guarded(this, [this] { whoHadItKey(); }); });
    // Escape is the Cancel command, which asks before it drops typing: one stray key must not
    // throw a contract away. A box with typed text takes Escape first (it restores the box).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { runByKey(BitBtn5); });
    // Ctrl+K: the renter drives.
    auto* renterDrives = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    renterDrives->setContext(Qt::WindowShortcut);
    connect(renterDrives, &QShortcut::activated, this, [this] { runByKey(SpeedButton5); });
}

void TFormSozlesme::runByKey(QAbstractButton* button)
{
    if (!button->isEnabled() || !button->isVisible())
        return;
    // As a click would: the box being typed in is left first (its text written, its rules run),
    // and a refused text stops the command. Afterwards the clerk is back where they were,
    // unless the command put the focus somewhere of its own.
    QPointer<QWidget> before = QApplication::focusWidget();
    if (before && isAncestorOf(before) && !ui::leaveFocusedControl(this))
        return; // refused: the box takes the focus back with its text
    button->click();
    // This window's own focus, not the application's: a message box the command showed took the
    // activation, and until the window system gives it back the application has no focus at all,
    // though the command put this window's focus on a box (a refused store's missing one).
    if (before && !focusWidget() && before->isEnabled() && before->isVisible())
        before->setFocus(Qt::ShortcutFocusReason);
}

void TFormSozlesme::setStatus(const QString& text) { m_statusLabel->setText(text); }

QString TFormSozlesme::labelText(const QString& key)
{
    // Read once per translation of the window: the labels change with every field, and on a
    // server each lookup is a request.
    auto it = m_labelTexts.constFind(key);
    if (it != m_labelTexts.constEnd())
        return *it;
    QString t = key;
    bool read = false;
    ui::guarded(this, [&] {
        t = m_translator.text(key);
        read = true;
    });
    if (read)
        m_labelTexts.insert(key, t);
    return t;
}

void TFormSozlesme::showWhereWeAre()
{
    if (!m_modeLabel)
        return;
    const bool active = ADOQuerySozlesme.isActive();
    const auto state = active ? ADOQuerySozlesme.state() : db::Query::State::Inactive;
    const bool shown = active && (ADOQuerySozlesme.isEditing() || !ADOQuerySozlesme.isEmpty());
    const qint64 number = shown ? ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger() : 0;
    QString mode;
    QColor back;
    auto text = [this](const char* key) { return labelText(QLatin1String(key)); };
    if (state == db::Query::State::Insert) {
        mode = text("Yeni_Sozlesme");
        back = QColor(206, 226, 255);
    } else if (state == db::Query::State::Edit) {
        mode = text("Sozlesme_Degisiyor").arg(number);
        back = QColor(255, 222, 173);
    } else if (shown) {
        mode = text("Sozlesme_Kayitli").arg(number);
        back = QColor(204, 238, 204);
    } else {
        mode = text("Sozlesme_Yok");
        back = palette().color(QPalette::Window);
    }
    m_modeLabel->setText(mode);
    QPalette p = m_modeLabel->palette();
    p.setColor(QPalette::Window, back);
    m_modeLabel->setPalette(p);
    // The title carries the contract too, once the window is translated; with none shown it is
    // the window's own caption.
    if (!m_title.isEmpty())
        setWindowTitle(state == db::Query::State::Insert || shown ? m_title + QStringLiteral(" \u2014 ") + mode
                                                                  : m_title);

    // The state list says the state in its colour: on rent, reserved, returned.
    const QString stateText = shown ? ADOQuerySozlesme.fieldByName(QStringLiteral("Dondu")).asString() : QString();
    QColor colour(128, 128, 128);
    if (stateText == texts().Kirada)
        colour = QColor(200, 0, 0);
    else if (stateText == texts().Rezervasyon)
        colour = QColor(0, 70, 190);
    else if (stateText == texts().Dondu)
        colour = QColor(0, 130, 40);
    QPalette cp = DBComboBox1->palette();
    cp.setColor(QPalette::Text, colour);
    cp.setColor(QPalette::ButtonText, colour);
    DBComboBox1->setPalette(cp);
}
QString TFormSozlesme::status() const { return m_statusLabel ? m_statusLabel->text() : QString(); }
