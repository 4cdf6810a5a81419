#pragma once

#include "db/DataSource.h"

#include <QString>
#include <QWidget>

namespace ui {

// A data-aware control of kind T, named as the window names it and bound to a field.
template <typename T>
T* bound(QWidget* parent, const char* objectName, db::DataSource* source, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(objectName));
    control->bind(source, QLatin1String(field));
    return control;
}

} // namespace ui
