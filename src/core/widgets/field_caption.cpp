#include "core/widgets/field_caption.h"

#include "core/widgets/field_accessible.h"

#include <QCoreApplication>

namespace {

// How many levels up the caption may stand: a field sits in a row beside its
// icons or buttons, the row in the column under the caption.
constexpr int kLevels = 3;

bool isCaption(const QQuickItem *item) {
    return QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("FieldLabel_"));
}

// The last caption inside item (itself included), in the order they stand.
QQuickItem *lastCaptionIn(QQuickItem *item) {
    if (isCaption(item)) return item;
    // A field or button beside it is another control's: its caption is its own.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") ||
        item->inherits("QQuickControl"))
        return nullptr;
    const QList<QQuickItem *> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *found = lastCaptionIn(*it)) return found;
    }
    return nullptr;
}

}  // namespace

QQuickItem *FieldCaption::captionOf(const QQuickItem *field, bool adjacent) {
    const QQuickItem *at = field;
    for (int level = 0; at && level < kLevels; ++level) {
        QQuickItem *parent = at->parentItem();
        if (!parent) break;
        const QList<QQuickItem *> siblings = parent->childItems();
        for (qsizetype i = siblings.indexOf(const_cast<QQuickItem *>(at)) - 1; i >= 0; --i) {
            if (!siblings[i]->isVisible()) continue;
            // Right before it stands the caption itself, or something else.
            if (adjacent) return isCaption(siblings[i]) ? siblings[i] : nullptr;
            if (QQuickItem *found = lastCaptionIn(siblings[i])) return found;
            // Another field before it stands between it and any caption above.
            if (siblings[i]->inherits("QQuickTextInput") || siblings[i]->inherits("QQuickControl"))
                return nullptr;
        }
        at = parent;
    }
    return nullptr;
}

void FieldCaption::setField(QQuickItem *field) {
    if (field == m_field) return;
    m_field = field;
    emit fieldChanged();
    // Queued: the form puts the field in place after handing it over.
    QMetaObject::invokeMethod(this, &FieldCaption::find, Qt::QueuedConnection);
}

void FieldCaption::setAdjacent(bool adjacent) {
    if (adjacent == m_adjacent) return;
    m_adjacent = adjacent;
    emit adjacentChanged();
    if (m_field) QMetaObject::invokeMethod(this, &FieldCaption::find, Qt::QueuedConnection);
}

void FieldCaption::find() {
    disconnect(m_watch);
    m_caption = captionOf(m_field, m_adjacent);
    if (m_caption) m_watch = connect(m_caption, SIGNAL(textChanged(QString)), this, SLOT(update()));
    update();
}

void FieldCaption::update() {
    const QString text =
        m_caption ? m_caption->property("text").toString().simplified() : QString();
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}

namespace {

// A caption names its field; a field that hides its text is named by it
// through its own accessible, put in place for every such field of the
// process as it starts. Qt Quick puts its factory in place as it loads; this
// one, put in place later, is asked first.
void installFieldAccessible() {
    FieldAccessible::install();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFieldAccessible)

#include "moc_field_caption.cpp"
