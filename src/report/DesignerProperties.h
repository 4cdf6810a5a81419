#pragma once

#include "Template.h"

#include <QScrollArea>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace report {

// A caption of the designer: the English text it is known by and how to show its translation.
struct DesignerCaption {
    std::function<void(const QString&)> set;
    QString key;
};

// The designer's property panel: the selected object (place and size in millimetres, text,
// field, font, colours, alignment, frame, format...), the current band (type, height, data
// set) and the page (paper, orientation, margins). Each change is sent as the whole edited
// value, for the window to apply as one undo step.
class DesignerProperties : public QScrollArea {
    Q_OBJECT
public:
    explicit DesignerProperties(QWidget* parent = nullptr);

    // The "[Set.Field]" references offered for fields and data set names for bands.
    void setFields(const QStringList& refs, const QStringList& dataSets);
    // Shows the object when exactly one is selected, the band and the page.
    void showState(const Template& tmpl, const QList<int>& selection, int bandId);
    // Puts the focus on the control a clerk most likely wants: the text, else the name.
    void focusObject();
    // Takes what is typed but not yet confirmed (a text, a name, a number), before a command
    // changes the selection under it.
    void commitPending();

    const QList<DesignerCaption>& captions() const { return m_captions; }

    // Asks for a colour; invalid when cancelled. The default shows the colour dialog.
    using ColorChooser = std::function<QColor(QWidget* parent, const QColor& initial)>;
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }

signals:
    void objectEdited(const report::ReportObject& object);
    void bandEdited(const report::Band& band);
    void pageEdited(const report::PageSetup& page);
    void pictureRequested();
    void richTextRequested();

private:
    QLabel* caption(const QString& key);
    void addRow(QFormLayout* form, const QString& key, QWidget* field, QList<QWidget*>* rows = nullptr);
    QDoubleSpinBox* mmBox(double max);
    QComboBox* choiceBox(const QList<QPair<QString, QVariant>>& items);
    QToolButton* toggleButton(const QString& text, const QString& tipKey);
    void buildObject();
    void buildBand();
    void buildPage();
    void fillObject();
    void fillBand();
    void fillPage();
    void setRowVisible(QWidget* field, bool visible);
    void editObject(const std::function<void(ReportObject&)>& change);
    void editBand(const std::function<void(Band&)>& change);
    void editPage(const std::function<void(PageSetup&)>& change);
    void chooseColor(bool fill);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<DesignerCaption> m_captions;
    ColorChooser m_chooseColor;
    QString m_colorTitle = QStringLiteral("Colour");
    bool m_filling = false;
    bool m_hasObject = false;
    ReportObject m_object;
    Band m_band;
    bool m_hasBand = false;
    PageSetup m_page;

    QGroupBox* m_objectGroup = nullptr;
    QFormLayout* m_objectForm = nullptr;
    QLabel* m_objectNote = nullptr;
    QWidget* m_objectFields = nullptr;
    QString m_noteDefault;
    QString m_multiNote = QStringLiteral("%1 objects selected: move them with the mouse or the arrow keys.");
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QWidget* m_posRow = nullptr;
    QWidget* m_sizeRow = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QFontComboBox* m_font = nullptr;
    QWidget* m_styleRow = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QWidget* m_colorRow = nullptr;
    QToolButton* m_color = nullptr;
    QWidget* m_fillRow = nullptr;
    QToolButton* m_fill = nullptr;
    QToolButton* m_noFill = nullptr;
    QComboBox* m_hAlign = nullptr;
    QComboBox* m_vAlign = nullptr;
    QCheckBox* m_wrap = nullptr;
    QWidget* m_fitRow = nullptr;
    QCheckBox* m_grow = nullptr;
    QCheckBox* m_shrink = nullptr;
    QWidget* m_frameRow = nullptr;
    QToolButton* m_frameSides[4] = {};
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_format = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QPushButton* m_loadPicture = nullptr;
    QPushButton* m_loadRichText = nullptr;

    QGroupBox* m_bandGroup = nullptr;
    QFormLayout* m_bandForm = nullptr;
    QComboBox* m_bandType = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_dataSet = nullptr;

    QFormLayout* m_pageForm = nullptr;
    QComboBox* m_paper = nullptr;
    QWidget* m_customRow = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
};

} // namespace report
