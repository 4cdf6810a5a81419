#pragma once

#include "FieldLink.h"

#include <QColor>
#include <QPlainTextEdit>

namespace ui {

// Several lines of text bound to a field. Tab always leaves it (it never holds a Tab character);
// Enter inserts a line. Text beyond the column's width is refused.
class DbMemo : public QPlainTextEdit, protected FieldEditor {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    QString fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    bool hasPendingText() const { return m_link.isModified(); }
    // Characters the field holds (0: no limit).
    int maxLength() const { return m_maxLength; }

    void setTint(const QColor& color);
    QColor tint() const { return m_tint; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

    void showField(const db::Field* field, bool editing) override;
    QString pendingText() const override { return toPlainText(); }
    bool isReadOnlyEditor() const override { return isReadOnly(); }

private:
    // Characters that can still be added in place of the selection; -1: no limit.
    int room() const;

    FieldLink m_link;
    int m_maxLength = 0;
    QColor m_tint;
};

} // namespace ui
