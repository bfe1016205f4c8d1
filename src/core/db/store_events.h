#pragma once

#include "core/models/stored_record.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

// A record as the store wrote it: its key and its envelope's text.
struct StoredText {
    QString uuid;
    QByteArray envelope;
};

// What one sync pass stored, per collection in the order first touched.
using StoredCollections = std::vector<std::pair<QString, std::vector<StoredText>>>;

// Changes to the store that others keep copies of: the repositories tell of
// their own saves, the sync engine of what a pass stored. Start-up connects
// the two, so neither knows the other. It holds no state and lives for the
// whole run, so those connections outlast any holder that is made again.
class StoreEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  signals:
    // A record was saved or removed here.
    void changedLocally();
    // A sync pass stored these records.
    void storedBySync(const StoredCollections& stored);
};

StoreEvents& storeEventsProvider();
