#pragma once

#include "core/attachments/attachment_fields.h"
#include "core/attachments/attachment_service.h"
#include "core/models/models.h"
#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QQmlEngine;
class QJSEngine;

// The uploads under way for each owner record, and those that ended while
// its form was open, so that the form's clean-up also reaches a file whose
// upload ended after the sheet had gone.
class AttachmentUploads : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    void track(const QString& owner);
    void forget(const QString& owner);
    void begin(const QString& owner);
    void end(const QString& owner, const std::optional<TaskAttachment>& uploaded);
    [[nodiscard]] int pending(const QString& owner) const { return m_pending.value(owner, 0); }
    [[nodiscard]] QList<TaskAttachment> finished(const QString& owner) const {
        return m_finished.value(owner);
    }
    // Completes once no upload of owner is under way.
    QCoro::Task<void> settled(QString owner);

  signals:
    void ended(const QString& owner);

  private:
    QHash<QString, int> m_pending;
    QHash<QString, QList<TaskAttachment>> m_finished;
};

AttachmentUploads& attachmentUploadsProvider();

// The task form's files block: uploads into the owner's list and removes
// from it; the form keeps the list (changed) and saves it with the task.
class TaskAttachmentsPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(
        QVariantList attachments READ attachments WRITE setAttachments NOTIFY attachmentsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

  public:
    explicit TaskAttachmentsPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);
    [[nodiscard]] QVariantList attachments() const { return m_attachments; }
    void setAttachments(const QVariantList& list);
    [[nodiscard]] bool busy() const { return m_busy; }

    Q_INVOKABLE void pick();
    // After the user confirmed: the list without every attachment of uuid.
    Q_INVOKABLE void remove(const QString& uuid);

    // Tests run the upload with their own picker.
    QCoro::Task<void> upload(AttachmentService::Pick pick);

    // The toast of a reported key, with the upload limit it may name.
    Q_INVOKABLE [[nodiscard]] static QString toastText(const QString& key);

  signals:
    void uuidChanged();
    void attachmentsChanged();
    void busyChanged();
    // A new list for the form.
    void changed(const QVariantList& list);

  private:
    void setBusy(bool busy);

    QString m_uuid;
    QVariantList m_attachments;
    bool m_busy = false;
};

// One file row: its kind, size, thumbnail bytes and saving.
class AttachmentTilePresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(QString name READ name NOTIFY attachmentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY attachmentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY attachmentChanged)
    Q_PROPERTY(bool isImage READ isImage NOTIFY attachmentChanged)
    // A picture's thumbnail: being fetched, shown, or not to be had.
    Q_PROPERTY(bool imageLoading READ imageLoading NOTIFY imageChanged)
    Q_PROPERTY(bool imageLoaded READ imageLoaded NOTIFY imageChanged)
    Q_PROPERTY(bool imageFailed READ imageFailed NOTIFY imageChanged)
    Q_PROPERTY(QByteArray imageBytes READ imageBytes NOTIFY imageChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

  public:
    explicit AttachmentTilePresenter(QObject *parent = nullptr);

    [[nodiscard]] QVariant attachment() const { return attachmentToMap(m_attachment); }
    void setAttachment(const QVariant& value);
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString sizeText() const;
    [[nodiscard]] QString icon() const { return attachmentIcon(m_attachment); }
    [[nodiscard]] bool isImage() const { return m_attachment.isImage(); }
    [[nodiscard]] bool imageLoading() const { return m_image == Image::Loading; }
    [[nodiscard]] bool imageLoaded() const { return m_image == Image::Loaded; }
    [[nodiscard]] bool imageFailed() const { return m_image == Image::Failed; }
    [[nodiscard]] QByteArray imageBytes() const { return m_bytes; }
    [[nodiscard]] bool saving() const { return m_saving; }

    Q_INVOKABLE void save();
    // As TaskAttachmentsPresenter's.
    Q_INVOKABLE [[nodiscard]] static QString toastText(const QString& key) {
        return TaskAttachmentsPresenter::toastText(key);
    }

  signals:
    void attachmentChanged();
    void imageChanged();
    void savingChanged();

  private:
    QCoro::Task<void> loadImage();
    QCoro::Task<void> saveTask();

    TaskAttachment m_attachment;
    enum class Image { None, Loading, Loaded, Failed };
    Image m_image = Image::None;
    QByteArray m_bytes;
    bool m_saving = false;
    bool m_started = false;
};
