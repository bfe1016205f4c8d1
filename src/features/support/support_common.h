#pragma once

#include "core/models/row_list_model.h"
#include "features/support/tickets_api.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QQmlEngine;
class QJSEngine;

// A picked file that cannot be sent as a ticket image; what() is the
// translated message shown to the user.
class TicketImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxPendingImages = 3;
inline constexpr qint64 kMaxTicketImageBytes = 4'194'304;

// Whether the file name's extension (after its last ".", any case) is one
// of the picture types the server takes.
[[nodiscard]] bool isTicketImageName(const QString& fileName);

// Lets the user choose an image for a ticket; none when cancelled. Throws
// TicketImageError for another type of file or one above 4 MiB; a failing
// file panel throws its own error.
QCoro::Task<std::optional<PendingImage>> pickTicketImage(QObject *context);

// "support.status_" + status and "support.priority_" + priority, translated.
[[nodiscard]] QString ticketStatusLabel(const QString& status);
[[nodiscard]] QString ticketPriorityLabel(const QString& priority);
[[nodiscard]] QString ticketCategoryLabel(const QString& category);
// The colours of the current theme.
[[nodiscard]] QColor ticketStatusColor(const QString& status);
[[nodiscard]] QColor ticketPriorityColor(const QString& priority);
// The same for explicit theme colours (views bind to the theme's).
[[nodiscard]] QColor ticketStatusColor(const QString& status, const QColor& onSurface);
[[nodiscard]] QColor ticketPriorityColor(const QString& priority, const QColor& primary,
                                         const QColor& onSurface);

// The images waiting to be sent with a new ticket or a reply, at most three.
class PendingImageList : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the ticket screens")
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY countChanged)

  public:
    enum Role { NameRole = Qt::UserRole + 1, BytesRole };

    explicit PendingImageList(QObject *parent = nullptr);

    [[nodiscard]] bool canAdd() const { return count() < kMaxPendingImages; }
    [[nodiscard]] const QList<PendingImage>& images() const { return m_images; }

    // Ignored once three are pending.
    void append(PendingImage image);
    Q_INVOKABLE void remove(int index);
    void clear();

  private:
    void showImages();

    QList<PendingImage> m_images;
    // One key per image: two images may share a name.
    QList<quint64> m_keys;
    quint64 m_nextKey = 0;
};

// What "attach image" does in the new-ticket sheet and the reply composer:
// nothing with three pending; otherwise the picked image is appended. Gives
// a refused file's message for the screen's toast; nothing once images (and
// so its screen) is gone.
QCoro::Task<std::optional<QString>> addPendingImage(PendingImageList *images);

// The ticket labels and colours for the views.
class SupportStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList priorities READ priorities CONSTANT)

  public:
    static SupportStyle *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static QStringList categories();
    [[nodiscard]] static QStringList priorities();

    Q_INVOKABLE [[nodiscard]] static QString statusLabel(const QString& status);
    Q_INVOKABLE [[nodiscard]] static QString priorityLabel(const QString& priority);
    Q_INVOKABLE [[nodiscard]] static QString categoryLabel(const QString& category);
    Q_INVOKABLE [[nodiscard]] static QColor statusColor(const QString& status,
                                                        const QColor& onSurface);
    Q_INVOKABLE [[nodiscard]] static QColor priorityColor(const QString& priority,
                                                          const QColor& primary,
                                                          const QColor& onSurface);

  private:
    using QObject::QObject;
};
