#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

// The caption a form shows above a field (its FieldLabel), as the field's
// name for a screen reader: the nearest FieldLabel standing before the field
// among its siblings, or before the row or column that holds it. It follows
// the caption's text as it changes. With adjacent set, only a caption
// standing right before the control (or right before the row or column that
// holds it) counts: a button further down a form is not the caption's.
class FieldCaption : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(bool adjacent READ adjacent WRITE setAdjacent NOTIFY adjacentChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

  public:
    explicit FieldCaption(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QQuickItem *field() const { return m_field; }
    void setField(QQuickItem *field);
    [[nodiscard]] bool adjacent() const { return m_adjacent; }
    void setAdjacent(bool adjacent);
    [[nodiscard]] QString text() const { return m_text; }

    // The caption item of field, or null when it stands under none; with
    // adjacent, only one standing right before it.
    [[nodiscard]] static QQuickItem *captionOf(const QQuickItem *field, bool adjacent = false);

  signals:
    void fieldChanged();
    void adjacentChanged();
    void textChanged();

  private slots:
    void update();

  private:
    void find();

    QPointer<QQuickItem> m_field;
    QPointer<QQuickItem> m_caption;
    QMetaObject::Connection m_watch;
    QString m_text;
    bool m_adjacent = false;
};
