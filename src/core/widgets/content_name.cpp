#include "core/widgets/content_name.h"

#include "core/utils/formats.h"

#include <QFont>
#include <QMetaMethod>
#include <QMetaProperty>

namespace {

bool isIcon(const QQuickItem *item) {
    return item->property("font").value<QFont>().family() == QLatin1String("Material Icons Round");
}

// A control heard on its own: what it says is not the card's.
bool isOwnControl(const QQuickItem *item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit") || item->inherits("QQuickControl");
}

void collect(const QQuickItem *item, QStringList& texts) {
    for (const QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0.01) continue;
        if (isOwnControl(child)) continue;
        if (child->inherits("QQuickText")) {
            if (isIcon(child)) continue;
            const QString text = child->property("text").toString().simplified();
            if (!text.isEmpty()) texts.append(text);
            continue;
        }
        // A piece that draws its text in parts (the timer's clock, a digit
        // to a box) says it whole.
        const QVariant whole = child->property("text");
        if (whole.typeId() == QMetaType::QString) {
            if (!whole.toString().trimmed().isEmpty()) texts.append(whole.toString().simplified());
            continue;
        }
        collect(child, texts);
    }
}

}  // namespace

QString ContentName::of(const QQuickItem *item) {
    if (!item) return {};
    QStringList texts;
    // A control's content and background are its children too.
    collect(item, texts);
    return texts.join(Formats::listSeparator());
}

void ContentName::setTarget(QQuickItem *target) {
    if (target == m_target) return;
    m_target = target;
    emit targetChanged();
    scheduleScan();
}

// Queued: the content is built after the target is handed over.
void ContentName::scheduleScan() {
    if (m_scanQueued) return;
    m_scanQueued = true;
    QMetaObject::invokeMethod(this, &ContentName::scan, Qt::QueuedConnection);
}

void ContentName::scan() {
    m_scanQueued = false;
    for (const QMetaObject::Connection& c : std::as_const(m_watched)) disconnect(c);
    m_watched.clear();
    if (m_target) watch(m_target);
    refresh();
}

void ContentName::watch(QQuickItem *item) {
    m_watched.append(connect(item, &QQuickItem::childrenChanged, this, &ContentName::scheduleScan));
    m_watched.append(connect(item, &QQuickItem::visibleChanged, this, &ContentName::update));
    for (QQuickItem *child : item->childItems()) {
        if (isOwnControl(child)) continue;
        if (child->inherits("QQuickText") ||
            child->property("text").typeId() == QMetaType::QString) {
            // What says its text whole is watched for that text alone,
            // through whatever signal its text property announces.
            const QMetaProperty text =
                child->metaObject()->property(child->metaObject()->indexOfProperty("text"));
            if (text.hasNotifySignal()) {
                static const QMetaMethod updated =
                    staticMetaObject.method(staticMetaObject.indexOfSlot("update()"));
                m_watched.append(connect(child, text.notifySignal(), this, updated));
            }
            m_watched.append(
                connect(child, &QQuickItem::visibleChanged, this, &ContentName::update));
            continue;
        }
        watch(child);
    }
}

// A card shown or hidden with its content (a list's row taken from its pool
// or put back) reports each text's visibility before its own: the target is
// already shown then, but its own report comes last, and only that one needs
// the texts gathered. Hidden, the card says nothing.
void ContentName::update() {
    if (m_target && m_target->isVisible() && !m_shown && sender() != m_target) return;
    refresh();
}

void ContentName::refresh() {
    m_shown = m_target && m_target->isVisible();
    const QString text = m_shown ? of(m_target) : QString();
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}

#include "moc_content_name.cpp"
