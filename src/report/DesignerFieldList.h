#pragma once

#include "DataSet.h"

#include <QTreeWidget>

namespace report {

// The data sets' fields as a tree (data set > field). A field is chosen with a double-click or
// Enter, or dragged onto the page; either way it arrives as "[Set.Field]".
class DesignerFieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerFieldList(QWidget* parent = nullptr);

    void setDataSets(const QList<const DataSet*>& dataSets);
    // The "[Set.Field]" of the current item, empty on a data set.
    QString currentRef() const;
    // Makes the field current; false when there is no such field.
    bool selectRef(const QString& ref);

    static QString mimeType() { return QStringLiteral("application/x-motavek-field"); }

signals:
    void fieldChosen(const QString& ref);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

} // namespace report
