/*
 * Edits the contract articles, a rich-text column of the company row, with a bar for bold, italic,
 * underline, font, size and alignment. Each toolbar action goes through format() or align(), which
 * change DBRichEdit1 and then call showFormat. showFormat reads the cursor's format back into the
 * bar, setting m_showing while it does so that format() ignores calls made during that time.
 * done() posts the row before closing. When the stored text cannot be read, FormCreate disables
 * the bar and warns before the window appears.
 */
#include "Sozlesme_Maddeleri.h"

#include "context/AppContext.h"
#include "controls/Bound.h"
#include "controls/DbRichEdit.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"
#include "data/DataModule.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Alignment pictures: lines of text set left, centred, right or to both edges.
QIcon alignmentIcon(Qt::Alignment a, const QColor& colour)
{
    // Four strokes at y 2.5, 6, 9.5 and 13, with widths 14, 9, 12 and 7, or all 14 for justify.
    // Left and justify start at x 1, right at 15−w (w 9 runs 6–15), and centre at (16−w)/2 (w 9
    // runs 3–12 by integer division).
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(colour, 1.6));
    const int widths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = a == Qt::AlignJustify ? 14 : widths[i];
        const int left = a == Qt::AlignLeft || a == Qt::AlignJustify ? 1 : a == Qt::AlignRight ? 15 - w : (16 - w) / 2;
        const qreal y = 2.5 + i * 3.5;
        p.drawLine(QPointF(left, y), QPointF(left + w, y));
    }
    return QIcon(pm);
}

} // namespace

TFormSozlesme_Madde::TFormSozlesme_Madde(ctx::AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormSozlesme_Madde"));
    setWindowTitle(QStringLiteral("Soz_Maddeleri"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(3);
    box->addLayout(bar);
    // Buttons are checkable so they can show the state at the cursor, and take no focus so
    // clicking one keeps the text selection.
    auto toolButton = [this, bar](const char* name, const char* key) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(key));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus); // the selection stays where it is
        b->setAutoRaise(true);
        b->setFixedSize(28, 26);
        bar->addWidget(b);
        return b;
    };
    Kalin = toolButton("Kalin", "Kalin_Harf");
    Italik = toolButton("Italik", "Italik_Harf");
    Alti_Cizili = toolButton("Alti_Cizili", "Alti_Cizili_Harf");
    // Each button's own face shows its effect: bold, italic serif, underlined.
    QFont look = Kalin->font();
    look.setBold(true);
    Kalin->setFont(look);
    look = Italik->font();
    look.setItalic(true);
    look.setFamily(QStringLiteral("DejaVu Serif"));
    Italik->setFont(look);
    look = Alti_Cizili->font();
    look.setUnderline(true);
    Alti_Cizili->setFont(look);
    bar->addSpacing(8);

    Yazi_Tipi = new QFontComboBox(this);
    Yazi_Tipi->setObjectName(QStringLiteral("Yazi_Tipi"));
    // ClickFocus keeps the combos out of Tab order; the tab chain holds only the editor and Close.
    Yazi_Tipi->setFocusPolicy(Qt::ClickFocus);
    Yazi_Tipi->setMinimumWidth(200);
    bar->addWidget(Yazi_Tipi);
    Yazi_Boyu = new QComboBox(this);
    Yazi_Boyu->setObjectName(QStringLiteral("Yazi_Boyu"));
    Yazi_Boyu->setEditable(true);
    Yazi_Boyu->setInsertPolicy(QComboBox::NoInsert);
    Yazi_Boyu->setFocusPolicy(Qt::ClickFocus);
    // Typed sizes are limited to 4–96, and the list offers only standard sizes up to that same 96.
    Yazi_Boyu->setValidator(new QIntValidator(4, 96, Yazi_Boyu));
    for (int size : QFontDatabase::standardSizes())
        if (size <= 96)
            Yazi_Boyu->addItem(QString::number(size));
    Yazi_Boyu->setFixedWidth(64);
    bar->addWidget(Yazi_Boyu);
    bar->addSpacing(8);

    const QColor ink = palette().color(QPalette::ButtonText);
    // An exclusive group, so checking one alignment button unchecks the rest; showFormat relies on
    // this when it checks just one.
    auto* alignments = new QButtonGroup(this);
    alignments->setExclusive(true);
    Sola = toolButton("Sola", "Sola_Yasla");
    Ortala = toolButton("Ortala", "Ortala");
    Saga = toolButton("Saga", "Saga_Yasla");
    Yasla = toolButton("Yasla", "Iki_Yana_Yasla");
    const std::pair<QToolButton*, Qt::Alignment> aligners[] = {
        {Sola, Qt::AlignLeft}, {Ortala, Qt::AlignHCenter}, {Saga, Qt::AlignRight}, {Yasla, Qt::AlignJustify}};
    for (const auto& [button, a] : aligners) {
        button->setIcon(alignmentIcon(a, ink));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        alignments->addButton(button);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const Qt::Alignment to = a;
        connect(button, &QToolButton::clicked, this, [this, to] { align(to); });
    }
    // The usual keys; the button is pressed at once (a button's own shortcut would wait for its
    // press animation).
    const std::pair<QToolButton*, QKeySequence> keys[] = {
        {Kalin, QKeySequence::Bold}, {Italik, QKeySequence::Italic}, {Alti_Cizili, QKeySequence::Underline},
        {Sola, QKeySequence(Qt::CTRL | Qt::Key_L)}, {Ortala, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {Saga, QKeySequence(Qt::CTRL | Qt::Key_R)}, {Yasla, QKeySequence(Qt::CTRL | Qt::Key_J)}};
    for (const auto& [button, key] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // click() toggles the checkable button and emits clicked(bool), so a key takes the same
        // path as the mouse.
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
        // The sequence is kept on the button so FormCreate can append it to the tooltip.
        button->setProperty("keys", key);
    }
    bar->addStretch(1);

    // Bound to the same company data source as the company details window; the articles are one
    // column of that row.
    DBRichEdit1 = ui::bound<ui::DbRichEdit>(this, "DBRichEdit1", &context.DataModule1.DSFirma_, "Sozlesme_Maddeleri");
    box->addWidget(DBRichEdit1, 1);

    BitBtn1 = new QPushButton(ui::standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    box->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // clicked carries the new check state, so unchecking sets normal weight rather than leaving
    // weight unset.
    connect(Kalin, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        format(f);
    });
    connect(Italik, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        format(f);
    });
    connect(Alti_Cizili, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        format(f);
    });
    connect(Yazi_Tipi, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        format(f);
    });
    auto applySize = [this](const QString& size) {
        const int points = size.toInt();
        // Text that does not parse gives 0 (for example an emptied box); the bar then shows the
        // real size again instead of applying one.
        if (points <= 0) {
            showFormat();
            return;
        }
        QTextCharFormat f;
        f.setFontPointSize(points);
        format(f);
    };
    connect(Yazi_Boyu, &QComboBox::textActivated, this, applySize);
    // A size that is not in the list is taken too.
    connect(Yazi_Boyu->lineEdit(), &QLineEdit::returnPressed, this, [this, applySize] { applySize(Yazi_Boyu->currentText()); });
    connect(DBRichEdit1, &QTextEdit::currentCharFormatChanged, this, &TFormSozlesme_Madde::showFormat);
    // Both signals are needed: moving into differently formatted text, and format changes made in
    // place, must each refresh the bar.
    connect(DBRichEdit1, &QTextEdit::cursorPositionChanged, this, &TFormSozlesme_Madde::showFormat);

    ui::setTabChain(this, {DBRichEdit1, BitBtn1});
    ui::guarded(this, [this] { FormCreate(); });
    // Initial sync so the bar matches the stored text before the first keystroke.
    showFormat();
    setFixedSize(780, 560);
    DBRichEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormSozlesme_Madde::FormCreate()
{
    m_context.Form_Cevir(this);
    // The pictured buttons carry their key's text as a tip, with the shortcut.
    const std::pair<QToolButton*, const char*> tips[] = {
        {Kalin, "Kalin"}, {Italik, "Italik"}, {Alti_Cizili, "Alti_Cizili"},
        {Sola, "Sola_Yasla"}, {Ortala, "Ortala"}, {Saga, "Saga_Yasla"}, {Yasla, "Iki_Yana_Yasla"}};
    for (const auto& [button, key] : tips) {
        QString tip = m_context.Ceviri_Bul(QLatin1String(key));
        const QKeySequence keys = button->property("keys").value<QKeySequence>();
        // Shows the platform's form of the shortcut, for example "(Ctrl+B)", after the translated
        // name.
        if (!keys.isEmpty())
            tip += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
        button->setToolTip(tip);
    }
    Yazi_Tipi->setToolTip(m_context.Ceviri_Bul(QStringLiteral("Yazi_Tipi")));
    Yazi_Boyu->setToolTip(m_context.Ceviri_Bul(QStringLiteral("Yazi_Boyu")));
    // Set by the bound editor when the stored column could not be loaded as rich text.
    if (DBRichEdit1->isUnreadable()) {
        // Shown as stored and locked: the clerk must know why the articles look raw and why
        // nothing can be typed, before the window comes up.
        for (QWidget* w : std::initializer_list<QWidget*>{Kalin, Italik, Alti_Cizili, Yazi_Tipi, Yazi_Boyu, Sola, Ortala,
                                                         Saga, Yasla})
            w->setEnabled(false);
        // Over the window that opened this one: this one is not shown yet.
        m_context.prompts().message(parentWidget(), m_context.Ceviri_Bul(QStringLiteral("Soz_Maddeleri")),
                                    m_context.Ceviri_Bul(QStringLiteral("Maddeler_Okunamadi")), ui::Icon::Warning);
    }
}

db::Query& TFormSozlesme_Madde::company() const { return m_context.DataModule1.ADOQueryFirma_; }

void TFormSozlesme_Madde::done(int result)
{
    // Every way of closing stores the articles; a refused store keeps the window open with the
    // text still in it.
    if (company().isEditing() && !ui::guarded(this, [this] { company().post(); }))
        return;
    QDialog::done(result);
}

void TFormSozlesme_Madde::format(const QTextCharFormat& f)
{
    // Ignored while showFormat is writing the bar, so setting buttons and combos can never
    // re-apply a format.
    if (m_showing)
        return;
    DBRichEdit1->mergeFormat(f);
    showFormat(); // refused: the bar shows the text as it is
    // Focus goes back to the text because the font combos take focus when clicked.
    DBRichEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormSozlesme_Madde::align(Qt::Alignment a)
{
    DBRichEdit1->setAlignment(a);
    showFormat();
    DBRichEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormSozlesme_Madde::showFormat()
{
    m_showing = true;
    const QTextCharFormat f = DBRichEdit1->currentCharFormat();
    // The resolved font fills unset properties from the document default, so plain text shows the
    // default family rather than nothing.
    const QFont font = f.font().resolve(DBRichEdit1->document()->defaultFont());
    Kalin->setChecked(font.bold());
    Italik->setChecked(font.italic());
    Alti_Cizili->setChecked(font.underline());
    Yazi_Tipi->setCurrentFont(font);
    // The size comes from the format only when the format sets one, otherwise from the document
    // default; 11.6 points shows as 12.
    const qreal points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                     : DBRichEdit1->document()->defaultFont().pointSizeF();
    Yazi_Boyu->setEditText(QString::number(qRound(points)));
    const Qt::Alignment a = DBRichEdit1->alignment() & Qt::AlignHorizontal_Mask;
    // Checked in order centre, right, justify; anything else, including plain left, checks Sola.
    QToolButton* aligned = a & Qt::AlignHCenter ? Ortala : a & Qt::AlignRight ? Saga : a & Qt::AlignJustify ? Yasla : Sola;
    aligned->setChecked(true);
    m_showing = false;
}
