/*
 * Shared pieces of the ticket screens: picking and checking an image, the list of images waiting
 * to be sent, and the labels and colours of tickets. addPendingImage() ties the first two
 * together: it awaits pickTicketImage(), turns an exception into a message and appends the result
 * to the list. SupportStyle passes the same label and colour functions on to QML.
 */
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
    // "photo.JPG" gives "jpg" and passes. A name without a dot, or one that ends in a dot, gives
    // an empty extension, which is not in the list.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return allowed.contains(extension);
}

QCoro::Task<std::optional<PendingImage>> pickTicketImage(QObject *context) {
    std::optional<AttachmentFile> file = co_await pickAttachment(context, true);
    if (!file) co_return std::nullopt;
    if (!isTicketImageName(file->name))
        throw TicketImageError(Localization::text("support.only_images").toStdString());
    // The size is checked before the read, so an oversized file is never loaded into memory. A
    // file of exactly kMaxTicketImageBytes still passes.
    const qint64 size = co_await file->size();
    if (size > kMaxTicketImageBytes)
        throw TicketImageError(Localization::text("support.image_too_big").toStdString());
    QByteArray bytes = co_await file->read();
    co_return PendingImage{file->name, std::move(bytes)};
}

// The status becomes part of the translation key: "open" looks up "support.status_open". A new
// status therefore needs its own translation entry.
QString ticketStatusLabel(const QString& status) {
    return localizationProvider().t(QStringLiteral("support.status_") + status);
}

QString ticketPriorityLabel(const QString& priority) {
    return localizationProvider().t(QStringLiteral("support.priority_") + priority);
}

QString ticketCategoryLabel(const QString& category) {
    return localizationProvider().t(QStringLiteral("support.category_") + category);
}

// A status other than "open" and "answered", unknown ones included, gets the faded text colour.
QColor ticketStatusColor(const QString& status, const QColor& onSurface) {
    if (status == QLatin1String("open")) return QColor::fromRgba(0xFFF59E0B);
    if (status == QLatin1String("answered")) return QColor::fromRgba(0xFF1DB954);
    return AppTheme::alpha(onSurface, 45);
}

// Blue is the fallback, so it covers "normal" as well as a priority this code does not know.
QColor ticketPriorityColor(const QString& priority, const QColor& primary,
                           const QColor& onSurface) {
    if (priority == QLatin1String("high")) return primary;
    if (priority == QLatin1String("low")) return AppTheme::alpha(onSurface, 40);
    return QColor::fromRgba(0xFF3B82F6);
}

// Reads the theme at the moment of the call; a colour already handed out does not follow a later
// theme change.
QColor ticketStatusColor(const QString& status) {
    return ticketStatusColor(status, appThemeProvider().onSurface());
}

QColor ticketPriorityColor(const QString& priority) {
    const AppTheme *theme = &appThemeProvider();
    return ticketPriorityColor(priority, theme->primary(), theme->onSurface());
}

PendingImageList::PendingImageList(QObject *parent)
    : RowListModel({{NameRole, "name"}, {BytesRole, "bytes"}}, parent) {}

// Rebuilds the rows from m_images and m_keys, which must have the same length and order. The
// values in a row stand in the order of the roles in the constructor: name, then bytes.
void PendingImageList::showImages() {
    QList<Row> rows;
    rows.reserve(m_images.size());
    for (qsizetype i = 0; i < m_images.size(); ++i)
        rows.append({QString::number(m_keys[i]), {m_images[i].name, m_images[i].bytes}});
    update(std::move(rows));
}

// canAdd() looks at the model's count, not at m_images, so the limit holds only if showImages()
// follows each change of the two lists.
void PendingImageList::append(PendingImage image) {
    if (!canAdd()) return;
    m_images.append(std::move(image));
    // Keys are not reused: after removing key 1 from 0, 1, 2, the next image gets 3, so it cannot
    // be taken for the removed one.
    m_keys.append(m_nextKey++);
    showImages();
}

void PendingImageList::remove(int index) {
    if (index < 0 || index >= count()) return;
    m_images.removeAt(index);
    m_keys.removeAt(index);
    showImages();
}

void PendingImageList::clear() {
    if (m_images.isEmpty()) return;
    m_images.clear();
    m_keys.clear();
    reset({});
}

// A full list returns before the picker opens. Failures are kept as text and returned after the
// try block, once the list is known to be still there.
QCoro::Task<std::optional<QString>> addPendingImage(PendingImageList *images) {
    if (!images || !images->canAdd()) co_return std::nullopt;
    // The list can be destroyed while the picker is open, so it is reached through a guarded
    // pointer after the wait.
    QPointer<PendingImageList> list(images);
    std::optional<PendingImage> picked;
    QString failure;
    try {
        picked = co_await pickTicketImage(images);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    } catch (...) {
        failure = Localization::text("common.error_failed");
    }
    if (!list) co_return std::nullopt;
    // append() checks the limit again, because the list may have filled up while the picker was
    // open.
    if (picked) list->append(std::move(*picked));
    if (failure.isEmpty()) co_return std::nullopt;
    co_return failure;
}

// One object serves the whole process. C++ ownership keeps a QML engine from deleting it on
// shutdown, which would leave the static pointer dangling for the next engine.
SupportStyle *SupportStyle::create(QQmlEngine *, QJSEngine *) {
    static SupportStyle *style = new SupportStyle;
    QQmlEngine::setObjectOwnership(style, QQmlEngine::CppOwnership);
    return style;
}

// These are the codes, not the shown words; categoryLabel() turns each into its translation.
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

#include "moc_support_common.cpp"
