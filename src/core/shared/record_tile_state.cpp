/*
 * Has the subclass remake a tile's texts after a new record, a source list change or a language
 * change. The constructor only connects, because remake is still pure virtual there; the first
 * texts come with setRecord.
 */
#include "core/shared/record_tile_state.h"

#include "core/l10n/localization.h"
#include "core/models/record_uuid.h"
#include "core/repos/repos.h"

RecordTileState::RecordTileState(std::initializer_list<const RecordRepoModel *> sources,
                                 QObject *parent)
    : QObject(parent) {
    for (const RecordRepoModel *source : sources)
        connect(source, &RecordRepoModel::itemsChanged, this, &RecordTileState::refresh);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &RecordTileState::refresh);
}

void RecordTileState::setRecord(const QVariant& record) {
    if (record == m_record) return;
    m_record = record;
    // Set before recordChanged, which also announces the uuid property.
    m_uuid = recordUuid(record);
    emit recordChanged();
    refresh();
}

void RecordTileState::refresh() {
    if (remake(m_uuid)) emit textsChanged();
}

#include "moc_record_tile_state.cpp"
