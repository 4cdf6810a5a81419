/*
 * Shared helpers for report views: a file chooser bound to a Lookup, file filters for templates,
 * pictures and rich text, and zoom handling. zoomText and zoomFromText form a pair. The first
 * writes a percent with the sign placed by the default locale's language, and the second accepts
 * either placement and returns a factor.
 */
#include "ViewCommon.h"

#include "controls/FileDialog.h"

#include <QLocale>
#include <QWheelEvent>

namespace report {

FileChooser fileDialogs(const Lookup* lookup)
{
    // The lambda captures the pointer, so the Lookup must outlive the returned function; a null
    // pointer means a default-constructed Lookup on every call.
    return [lookup](QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    bool forSaving) {
        return ui::chooseFile(parent, lookup ? *lookup : Lookup(), caption, suggested, filter, forSaving);
    };
}

QString templateFilter(const Lookup& lookup)
{
    return ui::fileFilter(lookup, {{QStringLiteral("Report templates"), QStringLiteral("*.frf *.xml")},
                                   {QStringLiteral("All files"), QStringLiteral("*")}});
}

QString pictureFilter(const Lookup& lookup)
{
    return ui::fileFilter(lookup, {{QStringLiteral("Pictures"), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.svg")},
                                   {QStringLiteral("All files"), QStringLiteral("*")}});
}

QString richTextFilter(const Lookup& lookup)
{
    return ui::fileFilter(lookup, {{QStringLiteral("Rich text"), QStringLiteral("*.rtf")},
                                   {QStringLiteral("All files"), QStringLiteral("*")}});
}

QString zoomText(int percent)
{
    // Turkish writes the percent sign before the number.
    const QString number = QString::number(percent);
    return QLocale().language() == QLocale::Turkish ? QStringLiteral("%") + number : number + QStringLiteral("%");
}

// For example, "%150" gives 1.5; unreadable, zero or negative text gives 0.
double zoomFromText(QString text)
{
    text.remove(QLatin1Char('%'));
    text = text.trimmed();
    bool ok = false;
    // The C-locale parse runs first, so "150.5" is read in any locale.
    double percent = text.toDouble(&ok);
    if (!ok)
        percent = QLocale().toDouble(text, &ok); // "150,5" where the comma is the decimal mark
    return ok && percent > 0 ? percent / 100.0 : 0;
}

bool wheelZooms(QWheelEvent* event, const std::function<void()>& zoomIn, const std::function<void()>& zoomOut)
{
    // Without Ctrl the event is left untouched, and returning false lets the caller scroll
    // normally.
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    // The event is accepted even when the vertical delta is zero, so a Ctrl wheel event with only
    // horizontal movement is also consumed.
    event->accept();
    return true;
}

} // namespace report
