#include "ViewCommon.h"

#include <QFileDialog>
#include <QWheelEvent>

namespace report {

QString chooseFileWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                             const QString& filter, bool forSaving)
{
    return forSaving ? QFileDialog::getSaveFileName(parent, caption, suggested, filter)
                     : QFileDialog::getOpenFileName(parent, caption, suggested, filter);
}

double zoomFromText(QString text)
{
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    return ok && percent > 0 ? percent / 100.0 : 0;
}

bool wheelZooms(QWheelEvent* event, const std::function<void()>& zoomIn, const std::function<void()>& zoomOut)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
    return true;
}

} // namespace report
