#pragma once

#include <QObject>
#include <QString>

namespace ui {

// Gives a control its given name, so forms and tests find it with findChild.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace ui
