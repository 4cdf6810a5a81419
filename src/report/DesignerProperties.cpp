/*
 * Builds a scrolling property panel with three groups (the selected object, its band and the page)
 * and turns each widget edit into a whole new value, emitted as objectEdited, bandEdited or
 * pageEdited. showState copies the template's object, band and page into m_object, m_band and
 * m_page, then fills the widgets with m_filling set, so the change signals that filling raises
 * make no edit. Each edit copies the stored value, applies one change and emits only when the
 * result differs, which keeps the stored copy current for the next edit. Every caption, item text
 * and tooltip is registered in m_captions as a setter paired with its English key, so all texts
 * can be swapped for another language's.
 */
#include "DesignerProperties.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Lays widgets side by side in a container with no margins; the trailing stretch keeps them at
// their preferred widths on the left instead of spreading them over the row.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets, bool stretch = true)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    for (QWidget* x : widgets)
        l->addWidget(x);
    if (stretch)
        l->addStretch(1);
    return w;
}

// Draws the colour button's icon at the screen's device pixel ratio so it stays sharp; an invalid
// colour means "no colour", for example a removed fill.
QIcon swatch(const QColor& color, qreal dpr)
{
    QPixmap pm(QSize(28, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (color.isValid()) {
        p.setBrush(color);
    } else {
        // No colour: a white box struck through.
        p.setBrush(Qt::white);
    }
    p.setPen(QPen(QColor(110, 110, 110), 1));
    // The 0.5 offsets put the one-pixel outline on pixel centres, so it is drawn crisp rather than
    // blurred over two pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
    if (!color.isValid()) {
        p.setPen(QPen(QColor(200, 40, 40), 1.5));
        p.drawLine(QPointF(3, 13), QPointF(25, 3));
    }
    return QIcon(pm);
}

// A square with one side drawn strong: which side of the frame a button sets.
QIcon sideIcon(int side, qreal dpr)
{
    // Side 0 is left, 1 top, 2 right and anything else bottom: the same order as the frame bits 1
    // << i used in buildObject.
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setPen(QPen(QColor(20, 20, 20), 2.2, Qt::SolidLine, Qt::SquareCap));
    const QRectF r(2.5, 2.5, 11, 11);
    switch (side) {
    case 0: p.drawLine(r.topLeft(), r.bottomLeft()); break;
    case 1: p.drawLine(r.topLeft(), r.topRight()); break;
    case 2: p.drawLine(r.topRight(), r.bottomRight()); break;
    default: p.drawLine(r.bottomLeft(), r.bottomRight()); break;
    }
    return QIcon(pm);
}

} // namespace

DesignerProperties::DesignerProperties(QWidget* parent) : QScrollArea(parent)
{
    // The colour dialog is reached only through m_chooseColor. It starts from white when the
    // object has no colour, and it lets alpha be set, so a half-transparent fill is possible; a
    // cancelled dialog returns an invalid colour, which chooseColor ignores.
    m_chooseColor = [this](QWidget* parent, const QColor& initial) {
        return QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), parent, m_colorTitle,
                                      QColorDialog::ShowAlphaChannel);
    };
    // The dialog title is stored rather than set on a widget, because the dialog exists only while
    // getColor runs.
    m_captions.append({[this](const QString& t) { m_colorTitle = t; }, QStringLiteral("Colour")});
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    setWidget(inner);
    // The build order is the order of the groups from top to bottom; the stretch after them keeps
    // the groups at the top when the panel is taller than its contents.
    buildObject();
    buildBand();
    buildPage();
    layout->addStretch(1);
    // Wide enough for every row: the panel scrolls up and down, never sideways.
    setMinimumWidth(inner->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 4);
}

// The key is also the first text shown, so an untranslated panel reads in English.
QLabel* DesignerProperties::caption(const QString& key)
{
    auto* label = new QLabel(key, this);
    m_captions.append({[label](const QString& t) { label->setText(t); }, key});
    return label;
}

// The buddy ties the label to its field, so a mnemonic in a translated caption moves the focus to
// that field.
void DesignerProperties::addRow(QFormLayout* form, const QString& key, QWidget* field, QList<QWidget*>*)
{
    QLabel* label = caption(key);
    label->setBuddy(field);
    form->addRow(label, field);
}

// The range is 0 to max, with two decimals in 0.5 mm steps; callers lower the minimum where a
// value may go negative, such as positions.
QDoubleSpinBox* DesignerProperties::mmBox(double max)
{
    auto* box = new QDoubleSpinBox(this);
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false); // typed values count when Enter is pressed or focus leaves
    box->setAccelerated(true);
    box->setMinimumWidth(90);
    return box;
}

// The item's index is captured when it is added, so each translated text goes to the item it
// belongs to. Items added later, such as a hand-typed format in fillObject, have no caption entry.
QComboBox* DesignerProperties::choiceBox(const QList<QPair<QString, QVariant>>& items)
{
    auto* box = new QComboBox(this);
    for (const auto& [key, value] : items) {
        const int index = box->count();
        box->addItem(key, value);
        m_captions.append({[box, index](const QString& t) { box->setItemText(index, t); }, key});
    }
    return box;
}

// The button text is used as given; only the tooltip is registered for translation.
QToolButton* DesignerProperties::toggleButton(const QString& text, const QString& tipKey)
{
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setCheckable(true);
    b->setToolTip(tipKey);
    b->setMinimumSize(30, 28);
    m_captions.append({[b](const QString& t) { b->setToolTip(t); }, tipKey});
    return b;
}

// A field can belong to any of the three forms; indexOf tells which one, and hiding the row hides
// its label with it. A widget found in no form is left as it is.
void DesignerProperties::setRowVisible(QWidget* field, bool visible)
{
    for (QFormLayout* form : {m_objectForm, m_bandForm, m_pageForm})
        if (form && form->indexOf(field) >= 0)
            form->setRowVisible(field, visible);
}

// ---- the object -------------------------------------------------------------------------------

void DesignerProperties::buildObject()
{
    m_objectGroup = new QGroupBox(QStringLiteral("Object"), this);
    m_captions.append({[g = m_objectGroup](const QString& t) { g->setTitle(t); }, QStringLiteral("Object")});
    widget()->layout()->addWidget(m_objectGroup);
    auto* groupLayout = new QVBoxLayout(m_objectGroup);
    // The form sits in its own widget, so fillObject can hide every object row at once and show
    // the note in their place.
    m_objectFields = new QWidget(m_objectGroup);
    m_objectForm = new QFormLayout(m_objectFields);
    m_objectForm->setContentsMargins(0, 0, 0, 0);
    m_objectForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_objectForm->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_objectForm->setVerticalSpacing(7);

    // When a translation arrives, the note changes at once only while no single object is shown;
    // otherwise the new text waits for the next showState.
    m_noteDefault = QStringLiteral("Select an object to see its properties.");
    m_objectNote = new QLabel(m_noteDefault, this);
    m_captions.append({[this](const QString& t) {
                           m_noteDefault = t;
                           if (!m_hasObject)
                               m_objectNote->setText(t);
                       },
                       m_noteDefault});
    m_objectNote->setWordWrap(true);
    m_objectNote->setStyleSheet(QStringLiteral("color: palette(dark);"));
    // Stored only: showState puts the number of selected objects into it with arg().
    m_captions.append({[this](const QString& t) { m_multiNote = t; }, m_multiNote});
    groupLayout->addWidget(m_objectNote);
    groupLayout->addWidget(m_objectFields);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("objectName"));
    addRow(m_objectForm, QStringLiteral("Name"), m_name);
    // The name is taken on Enter or when the focus leaves, with surrounding spaces trimmed.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        editObject([this](ReportObject& o) { o.name = m_name->text().trimmed(); });
    });

    m_x = mmBox(2000);
    m_y = mmBox(2000);
    // Positions may be negative, down to -2000 mm; width and height stay at 0 or more.
    m_y->setMinimum(-2000);
    m_x->setMinimum(-2000);
    m_width = mmBox(2000);
    m_height = mmBox(2000);
    m_x->setObjectName(QStringLiteral("x"));
    m_y->setObjectName(QStringLiteral("y"));
    m_width->setObjectName(QStringLiteral("width"));
    m_height->setObjectName(QStringLiteral("height"));
    m_posRow = row(this, {m_x, m_y});
    m_sizeRow = row(this, {m_width, m_height});
    addRow(m_objectForm, QStringLiteral("Position (x, y)"), m_posRow);
    addRow(m_objectForm, QStringLiteral("Size (width, height)"), m_sizeRow);
    // Only the value changed is taken, so the others keep their finer digits.
    connect(m_x, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rectMm.moveLeft(v); }); });
    connect(m_y, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rectMm.moveTop(v); }); });
    connect(m_width, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rectMm.setWidth(v); }); });
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rectMm.setHeight(v); }); });

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    // Tab moves the focus instead of typing a tab, which makes the focus-out commit in eventFilter
    // fire.
    m_text->setTabChangesFocus(true);
    // Four lines of the panel's font, plus room for the frame.
    m_text->setFixedHeight(QFontMetrics(font()).lineSpacing() * 4 + 12);
    // Text is not taken per keystroke: eventFilter commits it on focus-out or Ctrl+Enter.
    m_text->installEventFilter(this);
    addRow(m_objectForm, QStringLiteral("Text"), m_text);

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setEditable(true);
    // A typed reference is not added to the list but is still read back through currentText().
    m_field->setInsertPolicy(QComboBox::NoInsert);
    addRow(m_objectForm, QStringLiteral("Field"), m_field);
    // Picking from the list and finishing typing both commit; if both fire for one change,
    // editObject sees no difference the second time and emits nothing.
    auto setField = [this] { editObject([this](ReportObject& o) { o.field = m_field->currentText().trimmed(); }); };
    connect(m_field, &QComboBox::activated, this, setField);
    connect(m_field->lineEdit(), &QLineEdit::editingFinished, this, setField);

    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("font"));
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Fourteen characters keep the font box from widening the panel to the longest family name,
    // which would raise the minimum width set in the constructor.
    m_font->setMinimumContentsLength(14);
    addRow(m_objectForm, QStringLiteral("Font"), m_font);
    connect(m_font, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { editObject([&](ReportObject& o) { o.font.family = f.family(); }); });

    m_fontSize = new QDoubleSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(4, 200);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    m_fontSize->setKeyboardTracking(false);
    m_bold = toggleButton(QStringLiteral("B"), QStringLiteral("Bold"));
    m_italic = toggleButton(QStringLiteral("I"), QStringLiteral("Italic"));
    m_underline = toggleButton(QStringLiteral("U"), QStringLiteral("Underline"));
    // The letters on the buttons are the language's own (K, T, A in Turkish), as in the
    // contract articles' editor.
    const std::pair<QToolButton*, QString> letters[] = {{m_bold, QStringLiteral("Kalin_Harf")},
                                                        {m_italic, QStringLiteral("Italik_Harf")},
                                                        {m_underline, QStringLiteral("Alti_Cizili_Harf")}};
    for (const auto& [button, key] : letters)
        m_captions.append({[b = button, key = key](const QString& t) {
                               if (t != key) // a table without the letter keeps the English letter
                                   b->setText(t);
                           },
                           key});
    m_bold->setObjectName(QStringLiteral("bold"));
    m_italic->setObjectName(QStringLiteral("italic"));
    m_underline->setObjectName(QStringLiteral("underline"));
    // Each button shows its own letter in the style it sets: bold, italic or underlined.
    QFont f = m_bold->font();
    f.setBold(true);
    m_bold->setFont(f);
    f = m_italic->font();
    f.setItalic(true);
    m_italic->setFont(f);
    f = m_underline->font();
    f.setUnderline(true);
    m_underline->setFont(f);
    m_styleRow = row(this, {m_fontSize, m_bold, m_italic, m_underline});
    addRow(m_objectForm, QStringLiteral("Size and style"), m_styleRow);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editObject([v](ReportObject& o) { o.font.sizePt = v; }); });
    connect(m_bold, &QToolButton::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.font.bold = on; }); });
    connect(m_italic, &QToolButton::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.font.italic = on; }); });
    connect(m_underline, &QToolButton::toggled, this,
            [this](bool on) { editObject([on](ReportObject& o) { o.font.underline = on; }); });

    m_color = new QToolButton(this);
    m_color->setObjectName(QStringLiteral("color"));
    m_color->setIconSize(QSize(28, 16));
    m_colorRow = row(this, {m_color});
    addRow(m_objectForm, QStringLiteral("Colour"), m_colorRow);
    // The dialog opens on the object's current text colour; see chooseColor.
    connect(m_color, &QToolButton::clicked, this, [this] { chooseColor(false); });

    m_fill = new QToolButton(this);
    m_fill->setObjectName(QStringLiteral("fill"));
    m_fill->setIconSize(QSize(28, 16));
    m_noFill = new QToolButton(this);
    m_noFill->setText(QStringLiteral("None"));
    m_captions.append({[b = m_noFill](const QString& t) { b->setText(t); }, QStringLiteral("None")});
    m_fillRow = row(this, {m_fill, m_noFill});
    addRow(m_objectForm, QStringLiteral("Fill"), m_fillRow);
    connect(m_fill, &QToolButton::clicked, this, [this] { chooseColor(true); });
    // An invalid colour means no fill; the swatch then shows a white box struck through.
    connect(m_noFill, &QToolButton::clicked, this, [this] { editObject([](ReportObject& o) { o.fill = QColor(); }); });

    // Item data are the enum values as int, which fillObject looks up with findData to select the
    // matching item.
    m_hAlign = choiceBox({{QStringLiteral("Left"), int(HAlign::Left)},
                          {QStringLiteral("Centre"), int(HAlign::Center)},
                          {QStringLiteral("Right"), int(HAlign::Right)},
                          {QStringLiteral("Justified"), int(HAlign::Justify)}});
    m_hAlign->setObjectName(QStringLiteral("align"));
    addRow(m_objectForm, QStringLiteral("Alignment"), m_hAlign);
    connect(m_hAlign, &QComboBox::activated, this, [this] {
        editObject([this](ReportObject& o) { o.hAlign = HAlign(m_hAlign->currentData().toInt()); });
    });
    m_vAlign = choiceBox({{QStringLiteral("Top"), int(VAlign::Top)},
                          {QStringLiteral("Middle"), int(VAlign::Center)},
                          {QStringLiteral("Bottom"), int(VAlign::Bottom)}});
    m_vAlign->setObjectName(QStringLiteral("valign"));
    addRow(m_objectForm, QStringLiteral("Vertical"), m_vAlign);
    connect(m_vAlign, &QComboBox::activated, this, [this] {
        editObject([this](ReportObject& o) { o.vAlign = VAlign(m_vAlign->currentData().toInt()); });
    });

    m_wrap = new QCheckBox(QStringLiteral("Break long lines"), this);
    m_wrap->setObjectName(QStringLiteral("wrap"));
    m_captions.append({[b = m_wrap](const QString& t) { b->setText(t); }, QStringLiteral("Break long lines")});
    addRow(m_objectForm, QStringLiteral("Word wrap"), m_wrap);
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.wordWrap = on; }); });

    // Long contents: a box that grows (and goes on over pages), a value that shrinks to one line.
    auto checkBox = [this](const QString& name, const QString& key, const QString& tipKey) {
        auto* box = new QCheckBox(key, this);
        box->setObjectName(name);
        box->setToolTip(tipKey);
        // Text and tooltip are registered as two captions, each with its own key.
        m_captions.append({[box](const QString& t) { box->setText(t); }, key});
        m_captions.append({[box](const QString& t) { box->setToolTip(t); }, tipKey});
        return box;
    };
    m_grow = checkBox(QStringLiteral("grow"), QStringLiteral("Can grow"),
                      QStringLiteral("The box grows with its text and pushes what is below it down; a long text goes on over the next page."));
    m_shrink = checkBox(QStringLiteral("shrink"), QStringLiteral("Shrink to fit"),
                        QStringLiteral("A value too wide for the box prints on one line in a smaller font, down to half its size."));
    // One above the other: in Turkish the two captions are too long for one line.
    m_fitRow = new QWidget(this);
    auto* fitLayout = new QVBoxLayout(m_fitRow);
    fitLayout->setContentsMargins(0, 0, 0, 0);
    fitLayout->setSpacing(4);
    fitLayout->addWidget(m_grow);
    fitLayout->addWidget(m_shrink);
    addRow(m_objectForm, QStringLiteral("Fitting"), m_fitRow);
    connect(m_grow, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.grow = on; }); });
    connect(m_shrink, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.shrink = on; }); });

    const QStringList sideTips{QStringLiteral("Left side"), QStringLiteral("Top side"), QStringLiteral("Right side"),
                               QStringLiteral("Bottom side")};
    QList<QWidget*> sides;
    // Bit i is 1 << i: for example, the right side (i = 2) is 4. Turning a side on ORs its bit in,
    // turning it off masks it out; a frame of 5 (left and right) without the right side becomes 5
    // & ~4 = 1.
    for (int i = 0; i < 4; ++i) {
        m_frameSides[i] = toggleButton(QString(), sideTips[i]);
        m_frameSides[i]->setIcon(sideIcon(i, devicePixelRatioF()));
        m_frameSides[i]->setObjectName(QStringLiteral("frame%1").arg(i));
        sides << m_frameSides[i];
        const int bit = 1 << i; // FrameLeft, FrameTop, FrameRight, FrameBottom
        connect(m_frameSides[i], &QToolButton::toggled, this, [this, bit](bool on) {
            editObject([bit, on](ReportObject& o) { o.frame = on ? (o.frame | bit) : (o.frame & ~bit); });
        });
    }
    auto* all = new QToolButton(this);
    all->setText(QStringLiteral("All"));
    m_captions.append({[all](const QString& t) { all->setText(t); }, QStringLiteral("All")});
    connect(all, &QToolButton::clicked, this, [this] {
        // A fully framed object loses every side; any other state, even three sides, gets all
        // four.
        editObject([](ReportObject& o) { o.frame = o.frame == report::FrameAll ? int(report::NoFrame) : int(report::FrameAll); });
    });
    sides << all;
    m_frameRow = row(this, sides);
    addRow(m_objectForm, QStringLiteral("Frame"), m_frameRow);

    m_lineWidth = mmBox(20);
    m_lineWidth->setObjectName(QStringLiteral("lineWidth"));
    // Lines take finer steps than sizes: 0.1 mm instead of 0.5.
    m_lineWidth->setSingleStep(0.1);
    addRow(m_objectForm, QStringLiteral("Line width"), m_lineWidth);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editObject([v](ReportObject& o) { o.lineWidthMm = v; }); });

    // The data is the format string stored in the object; "As it is" stores an empty format.
    m_format = choiceBox({{QStringLiteral("As it is"), QString()},
                          {QStringLiteral("Money (#.0,0)"), QStringLiteral("#.0,0")},
                          {QStringLiteral("Unit price (#.0,0##)"), QStringLiteral("#.0,0##")},
                          {QStringLiteral("Date"), QStringLiteral("date")},
                          {QStringLiteral("Time (hh:mm)"), QStringLiteral("hh:mm")},
                          {QStringLiteral("Day count (3 days)"), QStringLiteral("days")},
                          {QStringLiteral("Rate (20%)"), QStringLiteral("percent")}});
    m_format->setObjectName(QStringLiteral("format"));
    addRow(m_objectForm, QStringLiteral("Format"), m_format);
    connect(m_format, &QComboBox::activated, this, [this] {
        editObject([this](ReportObject& o) { o.format = m_format->currentData().toString(); });
    });

    m_keepAspect = new QCheckBox(QStringLiteral("Keep the picture's proportions"), this);
    m_keepAspect->setObjectName(QStringLiteral("keepAspect"));
    m_captions.append({[b = m_keepAspect](const QString& t) { b->setText(t); }, QStringLiteral("Keep the picture's proportions")});
    addRow(m_objectForm, QStringLiteral("Scaling"), m_keepAspect);
    connect(m_keepAspect, &QCheckBox::toggled, this,
            [this](bool on) { editObject([on](ReportObject& o) { o.keepAspect = on; }); });

    m_loadPicture = new QPushButton(QStringLiteral("Load picture..."), this);
    m_loadPicture->setObjectName(QStringLiteral("loadPicture"));
    m_loadPicture->setAutoDefault(false); // Enter elsewhere in the window must not load a picture
    m_captions.append({[b = m_loadPicture](const QString& t) { b->setText(t); }, QStringLiteral("Load picture...")});
    addRow(m_objectForm, QStringLiteral("Picture"), m_loadPicture);
    // The button only emits pictureRequested; reading the picture happens wherever that signal is
    // handled.
    connect(m_loadPicture, &QPushButton::clicked, this, &DesignerProperties::pictureRequested);

    m_loadRichText = new QPushButton(QStringLiteral("Load RTF file..."), this);
    m_loadRichText->setObjectName(QStringLiteral("loadRichText"));
    m_loadRichText->setAutoDefault(false);
    m_captions.append({[b = m_loadRichText](const QString& t) { b->setText(t); }, QStringLiteral("Load RTF file...")});
    addRow(m_objectForm, QStringLiteral("Fixed text"), m_loadRichText);
    connect(m_loadRichText, &QPushButton::clicked, this, &DesignerProperties::richTextRequested);
}

bool DesignerProperties::eventFilter(QObject* watched, QEvent* event)
{
    // The text counts when the focus leaves it, or at Ctrl+Enter: one undo step per edit.
    if (watched == m_text) {
        const bool commit = event->type() == QEvent::FocusOut
            || (event->type() == QEvent::KeyPress
                && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)
                && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier));
        // Nothing is emitted when the text is unchanged, so just tabbing through the box makes no
        // edit.
        if (commit && m_hasObject && m_text->toPlainText() != m_object.text)
            editObject([this](ReportObject& o) { o.text = m_text->toPlainText(); });
        // A Ctrl+Enter that commits is swallowed so no line break is added; plain Enter still
        // types a new line.
        if (commit && event->type() == QEvent::KeyPress)
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

// fill picks which colour is edited: the fill, or the text and line colour.
void DesignerProperties::chooseColor(bool fill)
{
    if (!m_hasObject)
        return;
    // A cancelled dialog returns an invalid colour and leaves the object as it was; "no fill" is
    // set only through the None button.
    const QColor c = m_chooseColor(this, fill ? m_object.fill : m_object.color);
    if (!c.isValid())
        return;
    editObject([fill, c](ReportObject& o) { (fill ? o.fill : o.color) = c; });
}

// Every object edit goes through here: ignored while showState is filling the widgets or when no
// single object is shown.
void DesignerProperties::editObject(const std::function<void(ReportObject&)>& change)
{
    if (m_filling || !m_hasObject)
        return;
    // The change is applied to a copy and compared with operator==, so setting a box to the value
    // it already has emits nothing.
    ReportObject o = m_object;
    change(o);
    if (o == m_object)
        return;
    // The stored copy is updated before emitting, so the next edit builds on this one even before
    // the template is shown again.
    m_object = o;
    emit objectEdited(o);
}

void DesignerProperties::fillObject()
{
    // Without exactly one object, the form is hidden and the note shown instead, either the prompt
    // or the count of selected objects.
    const bool one = m_hasObject;
    m_objectFields->setVisible(one);
    m_objectNote->setVisible(!one);
    if (!one)
        return;
    const ReportObject& o = m_object;
    const ObjectType t = o.type;
    const bool text = t == ObjectType::Text;
    // Rows follow the object type: the text box is for Text and TickBox, the field for RichText
    // and Picture, and font, style, alignment, wrap and format for Text only.
    setRowVisible(m_text, text || t == ObjectType::TickBox);
    setRowVisible(m_field, t == ObjectType::RichText || t == ObjectType::Picture);
    setRowVisible(m_font, text);
    setRowVisible(m_styleRow, text);
    setRowVisible(m_colorRow, t != ObjectType::Picture && t != ObjectType::RichText);
    setRowVisible(m_fillRow, text || t == ObjectType::RichText || t == ObjectType::Picture || t == ObjectType::Rectangle);
    setRowVisible(m_hAlign, text);
    setRowVisible(m_vAlign, text);
    setRowVisible(m_wrap, text);
    setRowVisible(m_fitRow, text || t == ObjectType::RichText);
    // The fitting row shows for RichText too, but only Text values shrink to one line, so the
    // shrink box is hidden inside the row.
    m_shrink->setVisible(text);
    setRowVisible(m_frameRow, t != ObjectType::Line && t != ObjectType::TickBox);
    setRowVisible(m_format, text);
    setRowVisible(m_keepAspect, t == ObjectType::Picture);
    setRowVisible(m_loadPicture, t == ObjectType::Picture);
    setRowVisible(m_loadRichText, t == ObjectType::RichText);

    // Compared before setting, so a name that comes back unchanged doesn't reset the cursor in the
    // box.
    if (m_name->text() != o.name)
        m_name->setText(o.name);
    // setValue emits valueChanged, but m_filling makes editObject return, so filling creates no
    // edits.
    m_x->setValue(o.rectMm.x());
    m_y->setValue(o.rectMm.y());
    m_width->setValue(o.rectMm.width());
    m_height->setValue(o.rectMm.height());
    // A RichText object's text is never put into the plain editor, whose row is hidden for that
    // type.
    if (m_text->toPlainText() != o.text && t != ObjectType::RichText)
        m_text->setPlainText(o.text);
    m_field->setCurrentText(o.field);
    // QFont is built from the family only, to select that family in the combo.
    m_font->setCurrentFont(QFont(o.font.family));
    m_fontSize->setValue(o.font.sizePt);
    m_bold->setChecked(o.font.bold);
    m_italic->setChecked(o.font.italic);
    m_underline->setChecked(o.font.underline);
    m_color->setIcon(swatch(o.color, devicePixelRatioF()));
    m_fill->setIcon(swatch(o.fill, devicePixelRatioF()));
    // findData returns -1 for a value not in the list, which leaves the combo with no item
    // selected.
    m_hAlign->setCurrentIndex(m_hAlign->findData(int(o.hAlign)));
    m_vAlign->setCurrentIndex(m_vAlign->findData(int(o.vAlign)));
    m_wrap->setChecked(o.wordWrap);
    m_grow->setChecked(o.grow);
    m_shrink->setChecked(o.shrink);
    for (int i = 0; i < 4; ++i)
        m_frameSides[i]->setChecked(o.frame & (1 << i));
    m_lineWidth->setValue(o.lineWidthMm);
    // A format not in the list is appended as its own item and selected: a file's "0.000" adds an
    // item "0.000", which the next fill then finds.
    const int format = m_format->findData(o.format);
    if (format < 0) {
        m_format->addItem(o.format, o.format); // a format typed into the file by hand stays choosable
        m_format->setCurrentIndex(m_format->count() - 1);
    } else {
        m_format->setCurrentIndex(format);
    }
    m_keepAspect->setChecked(o.keepAspect);
}

// Takes into the object, band or page whatever is typed but not yet committed.
void DesignerProperties::commitPending()
{
    if (m_filling)
        return;
    // interpretText turns the digits in a focused box into its value; with keyboard tracking off,
    // that emits valueChanged and commits through the box's connection.
    for (QDoubleSpinBox* box : findChildren<QDoubleSpinBox*>())
        if (box->hasFocus())
            box->interpretText();
    if (!m_hasObject)
        return;
    if (m_name->text().trimmed() != m_object.name)
        editObject([this](ReportObject& o) { o.name = m_name->text().trimmed(); });
    // Hidden rows are skipped: for a type without a text row, the editor may still hold another
    // object's text and must not overwrite this one's.
    if (m_text->isVisibleTo(this) && m_text->toPlainText() != m_object.text)
        editObject([this](ReportObject& o) { o.text = m_text->toPlainText(); });
    if (m_field->isVisibleTo(this) && m_field->currentText().trimmed() != m_object.field)
        editObject([this](ReportObject& o) { o.field = m_field->currentText().trimmed(); });
}

// Focuses the first editable field of the object: the text if shown, otherwise the field,
// otherwise the name. It then scrolls the panel so that field is in view.
void DesignerProperties::focusObject()
{
    if (!m_hasObject)
        return;
    QWidget* target = m_text->isVisibleTo(this) ? static_cast<QWidget*>(m_text)
        : m_field->isVisibleTo(this)            ? static_cast<QWidget*>(m_field)
                                                : static_cast<QWidget*>(m_name);
    target->setFocus(Qt::ShortcutFocusReason);
    ensureWidgetVisible(target);
}

// ---- the band ---------------------------------------------------------------------------------

void DesignerProperties::buildBand()
{
    m_bandGroup = new QGroupBox(QStringLiteral("Band"), this);
    m_captions.append({[g = m_bandGroup](const QString& t) { g->setTitle(t); }, QStringLiteral("Band")});
    widget()->layout()->addWidget(m_bandGroup);
    // The band form is set directly on its group, so fillBand hides the whole group when no band
    // is shown.
    m_bandForm = new QFormLayout(m_bandGroup);
    m_bandForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_bandForm->setVerticalSpacing(7);

    m_bandType = choiceBox({{QStringLiteral("Report title"), int(BandType::ReportTitle)},
                            {QStringLiteral("Page header"), int(BandType::PageHeader)},
                            {QStringLiteral("Master"), int(BandType::Master)},
                            {QStringLiteral("Detail header"), int(BandType::DetailHeader)},
                            {QStringLiteral("Detail"), int(BandType::Detail)},
                            {QStringLiteral("Summary"), int(BandType::Summary)},
                            {QStringLiteral("Page footer"), int(BandType::PageFooter)}});
    m_bandType->setObjectName(QStringLiteral("bandType"));
    addRow(m_bandForm, QStringLiteral("Type"), m_bandType);
    connect(m_bandType, &QComboBox::activated, this, [this] {
        editBand([this](Band& b) { b.type = BandType(m_bandType->currentData().toInt()); });
    });

    m_bandHeight = mmBox(2000);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    // A band is at least 2 mm high.
    m_bandHeight->setMinimum(2);
    addRow(m_bandForm, QStringLiteral("Height"), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editBand([v](Band& b) { b.heightMm = v; }); });

    m_dataSet = new QComboBox(this);
    m_dataSet->setObjectName(QStringLiteral("dataSet"));
    m_dataSet->setEditable(true);
    m_dataSet->setInsertPolicy(QComboBox::NoInsert);
    addRow(m_bandForm, QStringLiteral("Data set"), m_dataSet);
    // As for the object's field, choosing from the list or finishing typing both commit, and a
    // second identical commit emits nothing.
    auto setSet = [this] { editBand([this](Band& b) { b.dataSet = m_dataSet->currentText().trimmed(); }); };
    connect(m_dataSet, &QComboBox::activated, this, setSet);
    connect(m_dataSet->lineEdit(), &QLineEdit::editingFinished, this, setSet);
}

// Same pattern as editObject: a copy, one change, an emit only on a difference, and nothing while
// filling or without a band.
void DesignerProperties::editBand(const std::function<void(Band&)>& change)
{
    if (m_filling || !m_hasBand)
        return;
    Band b = m_band;
    change(b);
    if (b == m_band)
        return;
    m_band = b;
    emit bandEdited(b);
}

void DesignerProperties::fillBand()
{
    m_bandGroup->setVisible(m_hasBand);
    if (!m_hasBand)
        return;
    m_bandType->setCurrentIndex(m_bandType->findData(int(m_band.type)));
    m_bandHeight->setValue(m_band.heightMm);
    m_dataSet->setCurrentText(m_band.dataSet);
    // Only Detail, Master and DetailHeader bands read a data set, so the row is hidden for the
    // others.
    setRowVisible(m_dataSet, m_band.type == BandType::Detail || m_band.type == BandType::Master
                                 || m_band.type == BandType::DetailHeader);
}

// ---- the page ---------------------------------------------------------------------------------

void DesignerProperties::buildPage()
{
    auto* group = new QGroupBox(QStringLiteral("Page"), this);
    m_captions.append({[group](const QString& t) { group->setTitle(t); }, QStringLiteral("Page")});
    widget()->layout()->addWidget(group);
    m_pageForm = new QFormLayout(group);
    m_pageForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_pageForm->setVerticalSpacing(7);

    m_paper = choiceBox({{QStringLiteral("A4"), int(PaperSize::A4)},
                         {QStringLiteral("A5"), int(PaperSize::A5)},
                         {QStringLiteral("Letter"), int(PaperSize::Letter)},
                         {QStringLiteral("Other size"), int(PaperSize::Custom)}});
    m_paper->setObjectName(QStringLiteral("paper"));
    addRow(m_pageForm, QStringLiteral("Paper"), m_paper);
    connect(m_paper, &QComboBox::activated, this, [this] {
        editPage([this](PageSetup& p) {
            const PaperSize paper = PaperSize(m_paper->currentData().toInt());
            // Switching to Custom from a standard paper starts the custom size from that sheet's
            // size, computed on a portrait copy so the stored size is the upright sheet whatever
            // the orientation. Switching while already Custom keeps the size.
            if (paper == PaperSize::Custom && p.paper != PaperSize::Custom) {
                PageSetup upright = p;
                upright.orientation = Orientation::Portrait;
                p.customSizeMm = upright.paperSizeMm(); // starts from the sheet it was
            }
            p.paper = paper;
        });
    });
    m_paperWidth = mmBox(2000);
    m_paperHeight = mmBox(2000);
    m_paperWidth->setMinimum(20);
    m_paperHeight->setMinimum(20);
    m_customRow = row(this, {m_paperWidth, m_paperHeight});
    addRow(m_pageForm, QStringLiteral("Paper size"), m_customRow);
    // Both boxes are read together, so a change to either writes the whole size.
    auto custom = [this] {
        editPage([this](PageSetup& p) { p.customSizeMm = QSizeF(m_paperWidth->value(), m_paperHeight->value()); });
    };
    connect(m_paperWidth, &QDoubleSpinBox::valueChanged, this, custom);
    connect(m_paperHeight, &QDoubleSpinBox::valueChanged, this, custom);

    m_orientation = choiceBox({{QStringLiteral("Portrait"), int(Orientation::Portrait)},
                               {QStringLiteral("Landscape"), int(Orientation::Landscape)}});
    m_orientation->setObjectName(QStringLiteral("orientation"));
    addRow(m_pageForm, QStringLiteral("Orientation"), m_orientation);
    connect(m_orientation, &QComboBox::activated, this, [this] {
        editPage([this](PageSetup& p) { p.orientation = Orientation(m_orientation->currentData().toInt()); });
    });

    const QStringList keys{QStringLiteral("Left margin"), QStringLiteral("Top margin"), QStringLiteral("Right margin"),
                           QStringLiteral("Bottom margin")};
    for (int i = 0; i < 4; ++i) {
        // Margins run from 0 to 500 mm.
        m_margins[i] = mmBox(500);
        m_margins[i]->setObjectName(QStringLiteral("margin%1").arg(i));
        m_margins[i]->setToolTip(keys[i]); // two boxes a row: the tip says which side
        m_captions.append({[box = m_margins[i]](const QString& t) { box->setToolTip(t); }, keys[i]});
        // A change to any side rebuilds all four margins from the boxes, in left, top, right,
        // bottom order.
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this] {
            editPage([this](PageSetup& p) {
                p.marginsMm = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(), m_margins[3]->value());
            });
        });
    }
    addRow(m_pageForm, QStringLiteral("Margins (left, top)"), row(this, {m_margins[0], m_margins[1]}));
    addRow(m_pageForm, QStringLiteral("Margins (right, bottom)"), row(this, {m_margins[2], m_margins[3]}));
}

// Unlike objects and bands, a page always exists, so only filling blocks an edit.
void DesignerProperties::editPage(const std::function<void(PageSetup&)>& change)
{
    if (m_filling)
        return;
    PageSetup p = m_page;
    change(p);
    if (p == m_page)
        return;
    m_page = p;
    emit pageEdited(p);
}

void DesignerProperties::fillPage()
{
    m_paper->setCurrentIndex(m_paper->findData(int(m_page.paper)));
    // The size boxes are filled even for a standard paper, so they already hold the custom size
    // when Custom is chosen.
    setRowVisible(m_customRow, m_page.paper == PaperSize::Custom);
    m_paperWidth->setValue(m_page.customSizeMm.width());
    m_paperHeight->setValue(m_page.customSizeMm.height());
    m_orientation->setCurrentIndex(m_orientation->findData(int(m_page.orientation)));
    const QMarginsF& m = m_page.marginsMm;
    m_margins[0]->setValue(m.left());
    m_margins[1]->setValue(m.top());
    m_margins[2]->setValue(m.right());
    m_margins[3]->setValue(m.bottom());
}

// ---- all --------------------------------------------------------------------------------------

void DesignerProperties::setFields(const QStringList& refs, const QStringList& dataSets)
{
    // m_filling is set so that signals raised while the lists are rebuilt make no edit.
    m_filling = true;
    m_field->clear();
    // The blank first entry lets the field or the data set be cleared by choosing it.
    m_field->addItem(QString());
    m_field->addItems(refs);
    m_dataSet->clear();
    m_dataSet->addItem(QString());
    m_dataSet->addItems(dataSets);
    m_filling = false;
}

void DesignerProperties::showState(const Template& tmpl, const QList<int>& selection, int bandId)
{
    m_filling = true;
    // An object is shown only when exactly one is selected; with three selected, the note reads
    // m_multiNote.arg(3).
    const ReportObject* o = selection.size() == 1 ? tmpl.object(selection.first()) : nullptr;
    m_hasObject = o != nullptr;
    if (o)
        m_object = *o;
    m_objectNote->setText(selection.size() > 1 ? m_multiNote.arg(selection.size()) : m_noteDefault);
    // An unknown band id gives a null band, which hides the band group.
    const Band* b = tmpl.band(bandId);
    m_hasBand = b != nullptr;
    if (b)
        m_band = *b;
    m_page = tmpl.page;
    // The stored copies are set before the fills read them; m_filling stays set until all three
    // are done.
    fillObject();
    fillBand();
    fillPage();
    m_filling = false;
}

} // namespace report
