#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>

class RecordRepoModel;

// What every finance list tile shows of its record.
struct TileTexts {
    QString title;
    QString subtitle;
    QString dateText;
    QColor color;

    bool operator==(const TileTexts&) const = default;
};

// One list tile's texts, following its record (a uuid or a map, as a
// delegate receives it), the lists the texts are made from and the language.
class RecordTileState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString uuid READ uuid NOTIFY recordChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY textsChanged)
    Q_PROPERTY(QColor color READ color NOTIFY textsChanged)

  public:
    [[nodiscard]] QVariant record() const { return m_record; }
    void setRecord(const QVariant& record);
    [[nodiscard]] QString uuid() const { return m_uuid; }
    [[nodiscard]] QString title() const { return texts().title; }
    [[nodiscard]] QString subtitle() const { return texts().subtitle; }
    [[nodiscard]] QString dateText() const { return texts().dateText; }
    [[nodiscard]] QColor color() const { return texts().color; }

  signals:
    void recordChanged();
    void textsChanged();

  protected:
    // Made again whenever one of sources changes.
    RecordTileState(std::initializer_list<const RecordRepoModel *> sources, QObject *parent);

    [[nodiscard]] virtual const TileTexts& texts() const = 0;
    // Makes the texts of the stored record with this uuid; false when there
    // is none or they came out as they were.
    virtual bool remake(const QString& uuid) = 0;

  private:
    void refresh();

    QVariant m_record;
    QString m_uuid;
};
