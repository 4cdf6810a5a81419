/*
 * Shows data sets as a one-level tree: a bold parent per set, which can't be selected, and a child
 * per field. Each child stores its "[Set.Field]" reference under a custom item role. Activating a
 * child emits that reference, and dragging one carries it both under the custom MIME type and as
 * plain text. Set rows store no reference, so they are never emitted and never dragged.
 */
#include "DesignerFieldList.h"

#include <QHeaderView>
#include <QMimeData>

namespace report {

namespace {
// Holds the "[Set.Field]" reference on field rows; set rows leave it empty, and every method here
// treats empty as "not a field".
constexpr int kRefRole = Qt::UserRole + 1;
}

DesignerFieldList::DesignerFieldList(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    // itemActivated covers double-click and Enter; a set row yields an empty reference and emits
    // nothing.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString ref = item ? item->data(0, kRefRole).toString() : QString();
        if (!ref.isEmpty())
            emit fieldChosen(ref);
    });
}

void DesignerFieldList::setDataSets(const QList<const DataSet*>& dataSets)
{
    // Clearing first means each call replaces the tree rather than adding to it.
    clear();
    for (const DataSet* ds : dataSets) {
        if (!ds)
            continue;
        auto* set = new QTreeWidgetItem(this, {ds->name()});
        QFont bold = font();
        bold.setBold(true);
        set->setFont(0, bold);
        // Enabled but neither selectable nor draggable, so a set can't become current through a
        // click or start a drag.
        set->setFlags(Qt::ItemIsEnabled);
        for (const QString& field : ds->fieldNames()) {
            auto* item = new QTreeWidgetItem(set, {field});
            const QString ref = QStringLiteral("[%1.%2]").arg(ds->name(), field);
            item->setData(0, kRefRole, ref);
            item->setToolTip(0, ref);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    expandAll();
    // The first field of the first set becomes current, so currentRef() has a value straight away;
    // if that set has no fields, child(0) is null and nothing is made current.
    if (QTreeWidgetItem* first = topLevelItemCount() ? topLevelItem(0)->child(0) : nullptr)
        setCurrentItem(first);
}

QString DesignerFieldList::currentRef() const
{
    return currentItem() ? currentItem()->data(0, kRefRole).toString() : QString();
}

bool DesignerFieldList::selectRef(const QString& ref)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        for (int j = 0; j < topLevelItem(i)->childCount(); ++j)
            if (topLevelItem(i)->child(j)->data(0, kRefRole).toString().compare(ref, Qt::CaseInsensitive) == 0) {
                setCurrentItem(topLevelItem(i)->child(j));
                return true;
            }
    return false;
}

QStringList DesignerFieldList::mimeTypes() const { return {mimeType(), QStringLiteral("text/plain")}; }

QMimeData* DesignerFieldList::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item counts, because selection is single; dragging a set row produces no drag
    // data.
    if (items.isEmpty() || items.first()->data(0, kRefRole).toString().isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    const QString ref = items.first()->data(0, kRefRole).toString();
    // The UTF-8 bytes under the custom type are for drop targets that know fields; the plain text
    // lets any text field take the reference.
    data->setData(mimeType(), ref.toUtf8());
    data->setText(ref);
    return data;
}

} // namespace report
