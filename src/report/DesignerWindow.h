#pragma once

#include "DataSet.h"
#include "DesignerProperties.h"
#include "Template.h"
#include "ViewCommon.h"
#include "i18n/Translatable.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace report {

class DesignerFieldList;
class DesignerView;

// The report designer: the page with its bands and objects, edited with mouse and keys, with a
// property panel, the data sets' fields to insert, page setup, undo and redo, save and save as.
// Modal; the caller takes the edited template back with reportTemplate() after it closes.
class DesignerWindow : public QDialog, public i18n::Translatable {
    Q_OBJECT
public:
    // `dataSets` give the field list (their rows are not needed); the template's file name is
    // where Save writes.
    DesignerWindow(const Template& tmpl, const QList<const DataSet*>& dataSets, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // The template as edited so far (with the file name it was last saved under).
    const Template& reportTemplate() const { return m_template; }

    // Asks for a file name: empty when the user cancels. The default shows the file dialogs.
    using FileChooser = report::FileChooser;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Writes to the template's own file name (asks for one when it has none); false when
    // cancelled or failed (failures are shown).
    bool save();
    bool saveAs();

    void translateCaptions(const std::function<QString(const QString&)>& lookup) override;

    // Parts and commands, for the tool bar, the keys and the tests.
    DesignerView* view() const { return m_view; }
    DesignerProperties* properties() const { return m_properties; }
    DesignerFieldList* fieldList() const { return m_fields; }
    // Changes since the template was opened or saved.
    bool isModified() const { return m_template != m_saved; }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();
    // Adds an object to the current band (a master band is made when there is none) and selects it.
    int addObject(ObjectType type);
    int addBand(BandType type);
    bool removeBand();
    void deleteSelection();
    void copySelection();
    void cutSelection();
    void paste();
    void selectAll();
    // "[Set.Field]" into the selected object, or as a new text object in the current band.
    void insertField(const QString& ref);
    // Opens the report's preview over the data sets.
    void preview();
    bool loadPicture();
    // Fixed rich text for the selected rich-text object, from an RTF file.
    bool loadRichText();

    // Pictures larger than this are refused: they would only swell the template.
    static constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;
    static constexpr qint64 MaxRichTextBytes = 5 * 1024 * 1024;

protected:
    void reject() override;

private:
    QAction* command(QToolBar* bar, const QString& key, const QList<QKeySequence>& keys, const std::function<void()>& run,
                     const QString& iconText = QString());
    void buildToolBars(QToolBar* main, QToolBar* insert);
    void record();
    void edit(const std::function<void()>& change);
    void afterChange();
    void restore(const Template& snapshot);
    void refreshPanel();
    void updateTitle();
    void updateStatus();
    void updateZoomBox();
    bool confirmClose();
    bool writeTo(const QString& path);
    void fieldDropped(const QString& ref, const QPointF& pageMm);
    QString nameStem(ObjectType type) const;
    QString uniqueName(const QString& stem) const;
    int ensureBand();
    QPointF placeFor(int bandId, QPointF at, const QSizeF& size);
    int newTextWithField(int bandId, const QPointF& at, const QString& ref);
    QString tr2(const QString& key) const { return m_lookup ? m_lookup(key) : key; }

    Template m_template;
    Template m_saved;
    QList<const DataSet*> m_dataSets;
    FileChooser m_chooseFile;
    std::function<QString(const QString&)> m_lookup;

    QList<Template> m_undo;
    QList<Template> m_redo;
    QList<ReportObject> m_clipboard;

    DesignerView* m_view = nullptr;
    DesignerProperties* m_properties = nullptr;
    DesignerFieldList* m_fields = nullptr;
    QLabel* m_status = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QComboBox* m_gridBox = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QList<DesignerCaption> m_captions;
};

} // namespace report
