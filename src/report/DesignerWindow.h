#pragma once

#include "DataSet.h"
#include "Template.h"
#include "i18n/Translatable.h"

#include <QDialog>
#include <functional>

namespace report {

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
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filter, bool forSaving)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Writes to the template's own file name (asks for one when it has none); false when
    // cancelled or failed (failures are shown).
    bool save();
    bool saveAs();

    void translateCaptions(const std::function<QString(const QString&)>& lookup) override;

private:
    Template m_template;
    QList<const DataSet*> m_dataSets;
    FileChooser m_chooseFile;
};

} // namespace report
