/*
 * A dialog listing the four contract layouts, files Sozlesme1.frf to Sozlesme4.frf in the program
 * folder, that opens the chosen one in the report's preview or designer. Each row's text is built
 * at show time from the layout's title attribute or its shipped kind found by marker, plus the
 * file name, and a missing file is greyed. The print button, a double click and Enter in the list
 * all end in BitBtn10Click, and each handler runs inside ui::guarded. Loading a layout replaces
 * the ContractReport's template before it is previewed or designed.
 */
#include "Sozlesme_Yazdir.h"

#include "context/AppContext.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"
#include "data/DataModule.h"
#include "i18n/Language.h"
#include "print/ContractReport.h"
#include "report/Template.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The list's row count and the layout numbers, 1 to kLayouts.
constexpr int kLayouts = 4;

// Placeholders only a shipped layout of each kind carries, checked in this order.
struct Kind {
    const char* marker; // in an object's text or field, letter case ignored
    const char* key;    // what the layout is
};
// The outer loop runs over kinds, so a template carrying both the first and second markers is
// taken as the first kind, whichever objects hold them.
constexpr Kind kKinds[] = {
    {"[Ceviri.Iade_Tutanagi]", "Sablon_Iade"},
    {"[Ceviri.Tahsilat_Makbuzu]", "Sablon_Makbuz"},
    {"[Firma_Bilgisi.Sozlesme_Maddeleri]", "Sablon_Tam"},
    {"[Ceviri.Kabul_Metni_Kisa]", "Sablon_Tek_Sayfa"},
};

// The language key of what a shipped layout is; empty for one an office made itself.
QString shippedKind(const report::Template& t)
{
    // Every band and object is searched for each marker in turn, in both text and field.
    for (const Kind& kind : kKinds) {
        const QString marker = QLatin1String(kind.marker);
        for (const report::Band& band : t.bands())
            for (const report::ReportObject& o : band.objects)
                if (o.text.contains(marker, Qt::CaseInsensitive) || o.field.contains(marker, Qt::CaseInsensitive))
                    return QLatin1String(kind.key);
    }
    return QString();
}

} // namespace

TFormSoz_Yazdir::TFormSoz_Yazdir(ctx::AppContext& context, print::ContractReport& report, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context),
      m_report(report)
{
    setObjectName(QStringLiteral("FormSoz_Yazdir"));
    setWindowTitle(QStringLiteral("Kira_Sozlesmesi"));

    // One row per layout under a header; selection is by whole row and editing is off.
    StringGrid1 = new QTableWidget(kLayouts, 1, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setHorizontalHeaderItem(0, new QTableWidgetItem);
    for (int r = 0; r < kLayouts; ++r) {
        StringGrid1->setItem(r, 0, new QTableWidgetItem);
        StringGrid1->setRowHeight(r, 26);
    }
    // The height fits the header, four rows of 26 pixels and the frame exactly, so the list needs
    // no scroll bar.
    StringGrid1->setFixedHeight(StringGrid1->horizontalHeader()->sizeHint().height() + kLayouts * 26 + 2 * StringGrid1->frameWidth());
    // Lets eventFilter take Enter before the table handles it.
    StringGrid1->installEventFilter(this);

    auto button = [this](const char* name, const char* key, QStyle::StandardPixmap icon) {
        // Not auto-default, so the dialog has no button that Enter presses on its own.
        auto* b = new QPushButton(ui::standardIcon(icon), QLatin1String(key), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
        return b;
    };
    BitBtn10 = button("BitBtn10", "Soz_Yaz", QStyle::SP_FileDialogListView);
    BitBtn12 = button("BitBtn12", "Soz_Duzenle", QStyle::SP_FileDialogDetailedView);
    BitBtn11 = button("BitBtn11", "Kapat", QStyle::SP_DialogCloseButton);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(10);
    box->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BitBtn10);
    buttons->addWidget(BitBtn12);
    buttons->addWidget(BitBtn11);
    box->addLayout(buttons);

    ui::setTabChain(this, {StringGrid1, BitBtn10, BitBtn12, BitBtn11});
    // Connects a button to a member handler, wrapped in ui::guarded as every entry point here is.
    auto click = [this](QPushButton* b, void (TFormSoz_Yazdir::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    click(BitBtn10, &TFormSoz_Yazdir::BitBtn10Click);
    click(BitBtn12, &TFormSoz_Yazdir::BitBtn12Click);
    click(BitBtn11, &TFormSoz_Yazdir::BitBtn11Click);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { ui::guarded(this, [this] { StringGrid1DblClick(); }); });

    ui::guarded(this, [this] { FormCreate(); });
    // The width is fixed at 480 for now; FormShow may widen it to fit the translated rows.
    setFixedSize(QSize(480, sizeHint().height()));
    // The first layout is selected when the dialog opens.
    selectLayout(1);
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormSoz_Yazdir::FormCreate() { m_context.Form_Cevir(this); }

void TFormSoz_Yazdir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guarded(this, [this] { FormShow(); });
}

void TFormSoz_Yazdir::FormShow()
{
    // The list is not among what a window's translation reaches: its texts are set here.
    StringGrid1->horizontalHeaderItem(0)->setText(m_context.Ceviri_Bul(QStringLiteral("Kira_Sozlesmesi")));
    const QString caption = m_context.Ceviri_Bul(QStringLiteral("Sozlesme"));
    int widest = 0;
    // Layout n is shown in list row n - 1.
    for (int n = 1; n <= kLayouts; ++n) {
        // "Sözleşme Şablonu #1 — tam sözleşme, genel şartlarla (Sozlesme1.frf)"
        QString row = caption + QString::number(n);
        const QString what = layoutDescription(n);
        if (!what.isEmpty())
            row += QStringLiteral(" — ") + what;
        const QString path = layoutPath(n);
        row += QStringLiteral(" (") + QFileInfo(path).fileName() + QLatin1Char(')');
        QTableWidgetItem* item = StringGrid1->item(n - 1, 0);
        item->setText(row);
        item->setToolTip(QDir::toNativeSeparators(path));
        // A missing layout stays choosable (its path is shown then) but reads as absent.
        item->setForeground(QFileInfo(path).isFile() ? palette().text() : palette().brush(QPalette::Disabled, QPalette::Text));
        widest = std::max(widest, StringGrid1->fontMetrics().horizontalAdvance(row));
    }
    // Wide enough for the longest row, as the window's language makes it.
    const int needed = widest + 40 + 2 * StringGrid1->frameWidth() + layout()->contentsMargins().left()
                       + layout()->contentsMargins().right();
    if (needed > width()) {
        // Grown on both sides, so it stays centred where it opens (before it is on screen).
        const int grown = needed - width();
        setFixedWidth(needed);
        move(x() - grown / 2, y());
    }
}

QString TFormSoz_Yazdir::layoutDescription(int number)
{
    // A Ceviri_Bul result equal to the key is taken as not found; the shipped text then stands in,
    // and failing that the key.
    auto text = [this](const QString& key) {
        QString found = m_context.Ceviri_Bul(key);
        if (found != key)
            return found;
        const QString shipped = i18n::shippedTextInUse(key);
        return shipped.isEmpty() ? key : shipped;
    };
    const QString path = layoutPath(number);
    if (!QFileInfo(path).isFile())
        return text(QStringLiteral("Sablon_Yok"));
    report::Template t;
    try {
        t = report::Template::load(path);
    } catch (const report::TemplateError&) {
        return QString(); // said when it is previewed
    }
    // A layout may name itself: <report title="..."> with a language key or plain words.
    for (const auto& [name, value] : t.extras.attributes)
        if (name == QLatin1String("title") && !value.trimmed().isEmpty())
            return m_context.Ceviri_Bul(value.trimmed());
    const QString kind = shippedKind(t);
    // With neither title nor marker the description is empty, so the row shows only its number and
    // file name.
    return kind.isEmpty() ? QString() : text(kind);
}

QString TFormSoz_Yazdir::cellText(int row) const
{
    // Row 0 is the header text; rows 1 to 4 are the layout rows.
    if (row == 0)
        return StringGrid1->horizontalHeaderItem(0)->text();
    const QTableWidgetItem* item = StringGrid1->item(row - 1, 0);
    return item ? item->text() : QString();
}

int TFormSoz_Yazdir::selectedLayout() const
{
    const int row = StringGrid1->currentRow();
    // With no current row, layout 1 is taken.
    return row < 0 ? 1 : row + 1;
}

void TFormSoz_Yazdir::selectLayout(int number)
{
    // Out-of-range numbers clamp: 0 gives layout 1, 9 gives layout 4.
    StringGrid1->setCurrentCell(std::clamp(number, 1, kLayouts) - 1, 0);
}

QString TFormSoz_Yazdir::layoutPath(int number) const
{
    // Example: layout 3 gives the program folder, the native separator and Sozlesme3.frf.
    return m_context.DataModule1.Program_Yolu + QDir::separator() + QStringLiteral("Sozlesme")
           + QString::number(number) + QStringLiteral(".frf");
}

bool TFormSoz_Yazdir::loadChosen()
{
    // A file that exists is loaded and its result returned; a failed load has shown its error and
    // stops the caller.
    const QString path = layoutPath(selectedLayout());
    if (QFileInfo(path).isFile())
        return m_report.load(path, this);
    // The whole text is the path: the office sees at once which file to put where.
    m_context.prompts().message(this, QStringLiteral("MOTAVEK"), path, ui::Icon::Information);
    // A missing file is reported by its path and true returned, so the caller goes on to preview
    // or design frReport1 as it already stood.
    return true;
}

void TFormSoz_Yazdir::BitBtn10Click()
{
    if (loadChosen())
        m_report.preview(this);
}

void TFormSoz_Yazdir::BitBtn12Click()
{
    if (loadChosen())
        m_report.design(this);
}

void TFormSoz_Yazdir::BitBtn11Click() { close(); }

void TFormSoz_Yazdir::StringGrid1DblClick() { BitBtn10Click(); }

bool TFormSoz_Yazdir::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Consumed here, so the table does not also act on Enter.
            ui::guarded(this, [this] { BitBtn10Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
