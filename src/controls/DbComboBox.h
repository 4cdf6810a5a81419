#pragma once

#include "FieldLink.h"

#include <QComboBox>

namespace ui {

// A drop-down list bound to a text field; its items are set by code. Shows the item whose text
// equals the field's (ignoring case), or nothing when none does. Choosing an item writes its
// text into the field at once.
class DbComboBox : public QComboBox, protected FieldEditor {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    QString fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

protected:
    void showField(const db::Field* field, bool editing) override;
    QString pendingText() const override { return currentText(); }
    bool isReadOnlyEditor() const override { return false; }

private:
    FieldLink m_link;
};

} // namespace ui
