#include "DesignerWindow.h"

#include "controls/Prompt.h"

#include <QFileDialog>

namespace report {

namespace {

QString defaultChooser(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                       bool forSaving)
{
    return forSaving ? QFileDialog::getSaveFileName(parent, caption, suggested, filter)
                     : QFileDialog::getOpenFileName(parent, caption, suggested, filter);
}

} // namespace

DesignerWindow::DesignerWindow(const Template& tmpl, const QList<const DataSet*>& dataSets, QWidget* parent)
    : QDialog(parent), m_template(tmpl), m_dataSets(dataSets), m_chooseFile(defaultChooser)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    setModal(true);
}

DesignerWindow::~DesignerWindow() = default;

bool DesignerWindow::save()
{
    if (m_template.fileName().isEmpty())
        return saveAs();
    try {
        m_template.save(m_template.fileName());
        return true;
    } catch (const TemplateError& e) {
        ui::prompts().error(this, e.message());
        return false;
    }
}

bool DesignerWindow::saveAs()
{
    const QString path = m_chooseFile(this, tr("Save template"), m_template.fileName(),
                                      QStringLiteral("Templates (*.frf)"), true);
    if (path.isEmpty())
        return false;
    try {
        m_template.save(path);
        return true;
    } catch (const TemplateError& e) {
        ui::prompts().error(this, e.message());
        return false;
    }
}

void DesignerWindow::translateCaptions(const std::function<QString(const QString&)>&) {}

} // namespace report
