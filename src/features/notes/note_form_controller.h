#pragma once

#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// One opening of the note sheet: the texts, the pin and the project as
// edited, and the save. The uuid is fixed when the editor is made (a new
// note's is made then), so saving twice rewrites one record.
class NoteFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    Q_PROPERTY(QString uuid READ uuid NOTIFY existingChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    // A project's uuid, or null for none.
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    // {value, label} maps for the picker: none first, then the projects.
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY existingChanged)
    Q_PROPERTY(int bodyLimit READ bodyLimit CONSTANT)

  public:
    static constexpr int kBodyLimit = 10000;

    explicit NoteFormController(QObject *parent = nullptr);

    [[nodiscard]] QString existing() const { return m_existing; }
    // Fills the editor from the stored note once; later calls are ignored.
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] QString uuid() const { return isNew() ? newUuid() : m_existing; }

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString body() const { return m_body; }
    void setBody(const QString& body);
    [[nodiscard]] bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    [[nodiscard]] QVariant projectUuid() const;
    void setProjectUuid(const QVariant& uuid);
    [[nodiscard]] QVariantList projectOptions() const { return m_options; }
    [[nodiscard]] int bodyLimit() const { return kBodyLimit; }

    // Writes the note and emits saved(). Blank texts write nothing
    // (failed "validation.note_empty"); a failed write is reported and
    // leaves the editor as it was. Ignored while busy: busy stays set after
    // a success, as the sheet then closes.
    Q_INVOKABLE bool save();

  signals:
    void existingChanged();
    void titleChanged();
    void bodyChanged();
    void pinnedChanged();
    void projectUuidChanged();

  private:
    [[nodiscard]] const char *refusal() const override;
    void readProjects();

    QString m_existing;
    bool m_filled = false;
    QString m_title;
    QString m_body;
    bool m_pinned = false;
    QString m_projectUuid;
    QVariantList m_options;
};
