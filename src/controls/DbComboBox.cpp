/*
 * Binds a non-editable combo box to a field through FieldLink. Choosing an item is handed to the
 * link's choose call. Any insertion, removal, reset or data change in the item list makes the link
 * refresh, which comes back through showField to select the item that matches the field.
 */
#include "DbComboBox.h"

#include "db/Field.h"

#include <QAbstractItemModel>

namespace ui {

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), m_link(this, *this, FieldLink::Kind::Choice)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_link.choose([this, index] { setCurrentIndex(index); });
    });
    // Adding the first item selects it; the field decides what is shown.
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, &m_link, &FieldLink::refresh);
    connect(items, &QAbstractItemModel::rowsRemoved, &m_link, &FieldLink::refresh);
    connect(items, &QAbstractItemModel::modelReset, &m_link, &FieldLink::refresh);
    connect(items, &QAbstractItemModel::dataChanged, &m_link, &FieldLink::refresh);
}

void DbComboBox::bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }

void DbComboBox::showField(const db::Field* field, bool)
{
    // The match ignores case. No field, or no matching item, gives index -1, which shows an empty
    // box.
    setCurrentIndex(field ? findText(field->editText(), Qt::MatchFixedString) : -1);
}

} // namespace ui
