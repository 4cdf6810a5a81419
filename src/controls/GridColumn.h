#pragma once

#include <QColor>
#include <QString>

namespace ui {

// One column of a DbGrid, bound to a field of the grid's data set by name.
struct GridColumn {
    QString fieldName;
    bool visible = true;
    QString captionKey; // empty: the field name is both caption and translation key
    int width = 0;      // pixels; 0 keeps the grid's default
    QColor tint;        // background; invalid: none
    bool checkBox = false;
    QString checkedText = QStringLiteral("True");
    QString uncheckedText = QStringLiteral("False");
    bool readOnly = false;

    // The key the caption is translated from.
    QString key() const { return captionKey.isEmpty() ? fieldName : captionKey; }

    static GridColumn shown(const QString& field, const QString& captionKey = QString(), int width = 0)
    {
        GridColumn c;
        c.fieldName = field;
        c.captionKey = captionKey;
        c.width = width;
        return c;
    }
    static GridColumn hidden(const QString& field)
    {
        GridColumn c;
        c.fieldName = field;
        c.visible = false;
        return c;
    }
    // A tick box writing `checked` when ticked and `unchecked` when not.
    static GridColumn ticks(const QString& field, const QString& captionKey = QString(), int width = 0,
                            const QString& checked = QStringLiteral("True"),
                            const QString& unchecked = QStringLiteral("False"))
    {
        GridColumn c = shown(field, captionKey, width);
        c.checkBox = true;
        c.checkedText = checked;
        c.uncheckedText = unchecked;
        return c;
    }

    // Background of the columns that identify a row in the search lists.
    static QColor identifyingTint() { return QColor(247, 241, 172); }

    GridColumn& tinted(const QColor& color = identifyingTint())
    {
        tint = color;
        return *this;
    }
    GridColumn& locked()
    {
        readOnly = true;
        return *this;
    }
};

} // namespace ui
