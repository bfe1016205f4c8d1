#include "features/support/support_common.h"

#include "core/attachments/attachment_picker.h"
#include "core/l10n/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_host.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

#include <exception>

bool isTicketImageName(const QString& fileName) {
    static const QStringList allowed = {QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("png"),  QStringLiteral("webp"),
                                        QStringLiteral("heic"), QStringLiteral("heif"),
                                        QStringLiteral("gif")};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return allowed.contains(extension);
}

QCoro::Task<std::optional<PendingImage>> pickTicketImage(QObject *context) {
    std::optional<AttachmentFile> file = co_await pickAttachment(context, true);
    if (!file) co_return std::nullopt;
    if (!isTicketImageName(file->name))
        throw TicketImageError(Localization::text("support.only_images").toStdString());
    const qint64 size = co_await file->size();
    if (size > kMaxTicketImageBytes)
        throw TicketImageError(Localization::text("support.image_too_big").toStdString());
    QByteArray bytes = co_await file->read();
    co_return PendingImage{file->name, std::move(bytes)};
}

QString ticketStatusLabel(const QString& status) {
    return localizationProvider().t(QStringLiteral("support.status_") + status);
}

QString ticketPriorityLabel(const QString& priority) {
    return localizationProvider().t(QStringLiteral("support.priority_") + priority);
}

QString ticketCategoryLabel(const QString& category) {
    return localizationProvider().t(QStringLiteral("support.category_") + category);
}

QColor ticketStatusColor(const QString& status, const QColor& onSurface) {
    if (status == QLatin1String("open")) return QColor::fromRgba(0xFFF59E0B);
    if (status == QLatin1String("answered")) return QColor::fromRgba(0xFF1DB954);
    return AppTheme::alpha(onSurface, 45);
}

QColor ticketPriorityColor(const QString& priority, const QColor& primary,
                           const QColor& onSurface) {
    if (priority == QLatin1String("high")) return primary;
    if (priority == QLatin1String("low")) return AppTheme::alpha(onSurface, 40);
    return QColor::fromRgba(0xFF3B82F6);
}

QColor ticketStatusColor(const QString& status) {
    return ticketStatusColor(status, appThemeProvider().onSurface());
}

QColor ticketPriorityColor(const QString& priority) {
    const AppTheme *theme = &appThemeProvider();
    return ticketPriorityColor(priority, theme->primary(), theme->onSurface());
}

PendingImageList::PendingImageList(QObject *parent) : QAbstractListModel(parent) {}

int PendingImageList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PendingImageList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const PendingImage& image = m_images[index.row()];
    switch (role) {
        case NameRole:
            return image.name;
        case BytesRole:
            return image.bytes;
        default:
            return {};
    }
}

QHash<int, QByteArray> PendingImageList::roleNames() const {
    return {{NameRole, "name"}, {BytesRole, "bytes"}};
}

void PendingImageList::append(PendingImage image) {
    if (!canAdd()) return;
    beginInsertRows({}, count(), count());
    m_images.append(std::move(image));
    endInsertRows();
    emit countChanged();
}

void PendingImageList::remove(int index) {
    if (index < 0 || index >= count()) return;
    beginRemoveRows({}, index, index);
    m_images.removeAt(index);
    endRemoveRows();
    emit countChanged();
}

void PendingImageList::clear() {
    if (m_images.isEmpty()) return;
    beginResetModel();
    m_images.clear();
    endResetModel();
    emit countChanged();
}

QCoro::Task<void> addPendingImage(PendingImageList *images, QQuickItem *page) {
    if (!images || !images->canAdd()) co_return;
    QPointer<PendingImageList> list(images);
    const auto host = SnackHost::capture(page);
    std::optional<PendingImage> picked;
    QString failure;
    try {
        picked = co_await pickTicketImage(page);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    } catch (...) {
        failure = Localization::text("common.error_failed");
    }
    if (!list) co_return;
    if (picked) list->append(std::move(*picked));
    if (!failure.isEmpty() && host) host->show(failure);
}

SupportStyle *SupportStyle::create(QQmlEngine *, QJSEngine *) {
    static SupportStyle *style = new SupportStyle;
    QQmlEngine::setObjectOwnership(style, QQmlEngine::CppOwnership);
    return style;
}

QStringList SupportStyle::categories() {
    return {QStringLiteral("technical"), QStringLiteral("billing"), QStringLiteral("suggestion"),
            QStringLiteral("other")};
}

QStringList SupportStyle::priorities() {
    return {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")};
}

QString SupportStyle::statusLabel(const QString& status) {
    return ticketStatusLabel(status);
}

QString SupportStyle::priorityLabel(const QString& priority) {
    return ticketPriorityLabel(priority);
}

QString SupportStyle::categoryLabel(const QString& category) {
    return ticketCategoryLabel(category);
}

QColor SupportStyle::statusColor(const QString& status, const QColor& onSurface) {
    return ticketStatusColor(status, onSurface);
}

QColor SupportStyle::priorityColor(const QString& priority, const QColor& primary,
                                   const QColor& onSurface) {
    return ticketPriorityColor(priority, primary, onSurface);
}
