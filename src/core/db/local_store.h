#pragma once

#include "core/models/stored_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Box;
struct RecordValue;
class SecureStorage;

// The encrypted local store: the settings box "kl_settings" and one box per
// record collection ("col_<collection>"), all under one AES key kept in the
// system keychain. A static service; init() opens it once per run and the
// boxes stay open until the process ends.
//
// Writes reach the data file before they return; they throw on failure and
// leave the box as it was.
class LocalStore {
  public:
    static const QStringList& collections();
    static const QString& settingsBox();
    static QString boxNameFor(const QString& collection) {
        return QStringLiteral("col_") + collection;
    }

    // Where the boxes live and which keychain holds their key. Must precede init().
    static void configure(const QString& dataDir, std::shared_ptr<SecureStorage> secure);
    // Opens every box, converting plain boxes once, then purges malformed keys.
    // Throws on any failure; a later call continues from wherever it stopped.
    static QCoro::Task<void> init();
    [[nodiscard]] static bool isOpen();
    [[nodiscard]] static QString dataDir();
    // Box files kept aside unchanged during this run: moved aside when they
    // could not be read under the key, copied aside before damaged bytes were
    // dropped from them.
    [[nodiscard]] static QStringList keptAside();
    // True once after an opening moved files aside: the user is to be told.
    [[nodiscard]] static bool takeKeptAsideNotice();

    [[nodiscard]] static std::optional<QString> getSetting(const QString& key);
    // nullopt removes the key.
    static void setSetting(const QString& key, const std::optional<QString>& value);
    [[nodiscard]] static QStringList settingKeys();

    // The open box of one of the 13 collections; throws std::invalid_argument otherwise.
    static Box& box(const QString& collection);

    // Every decodable record in key order; tombstones only when asked.
    // A value that is not a valid envelope is skipped with a debug line.
    [[nodiscard]] static std::vector<StoredRecord> records(const QString& collection,
                                                           bool includeDeleted = false);
    [[nodiscard]] static std::optional<StoredRecord> record(const QString& collection,
                                                            const QString& uuid);
    [[nodiscard]] static std::vector<StoredRecord> dirtyRecords(const QString& collection);

    // Stores a live, dirty record under a new stamp.
    static void put(const QString& collection, const QString& uuid, const Json& payload);
    // Turns a stored record into a dirty tombstone under a new stamp.
    static void softDelete(const QString& collection, const QString& uuid);
    // Takes the server's copy when its stamp is strictly newer; true when stored.
    static bool applyRemote(const QString& collection, const QString& uuid, const Json& payload,
                            std::int64_t updatedMs, bool deleted);
    // applyRemote with the payload as the text of a JSON object checked by a
    // RecordView, stored without a tree. Gives the envelope's text as stored,
    // or a null QByteArray when the local copy was kept.
    static QByteArray applyRemoteText(const QString& collection, const QString& uuid,
                                      const RecordValue& payload, std::int64_t updatedMs,
                                      bool deleted);
    // Takes the server's copy of a record that was sent with sentStamp and not
    // stored there, also at an equal stamp; clean. Nothing happens when the
    // record changed here since it was sent. True when stored.
    static bool applySuperseded(const QString& collection, const QString& uuid, const Json& payload,
                                std::int64_t updatedMs, bool deleted, std::int64_t sentStamp);
    // Clears dirty on each sent record whose stamp is still the one it was sent with.
    static void markClean(const QString& collection,
                          const std::vector<std::pair<QString, std::int64_t>>& sent);
    [[nodiscard]] static int syncCounts();
    [[nodiscard]] static bool isSyncableUuid(const QString& key);
    static int purgeInvalidUuids();
    // Empties the 13 collection boxes; settings stay.
    static void clearAllData();

    // Closes every box and forgets the key (tests; nothing in the app closes the store).
    static void shutdownForTesting();

  private:
    static std::int64_t stampFor(const std::optional<StoredRecord>& previous);
    static QCoro::Task<void> openBox(const QString& name);
    static QCoro::Task<void> openEncrypted(const QString& name);
    static QCoro::Task<void> markMigrated(const QString& name);
};
