#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

// The record enumerations for the views, scoped by their type's name:
//   visible: form.status === Domain.TaskStatus.done
// models.h stays free of QML.
namespace DomainQml {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Domain)
QML_NAMED_ELEMENT(Domain)
}  // namespace DomainQml
