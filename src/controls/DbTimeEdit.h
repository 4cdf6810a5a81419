#pragma once

#include "DbEdit.h"

namespace ui {

// A time of day as hours:minutes in a "__:__" box; an empty box empties the field. The column
// keeps seconds, the box shows and writes "hh:mm".
class DbTimeEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbTimeEdit(QWidget* parent = nullptr);

protected:
    QString textOf(const db::Field& field, bool editing) const override;
    QString pendingText() const override;
};

} // namespace ui
