#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

// Sizes for text that shrinks to fit its width instead of wrapping: FitLine
// (one line) and FigureRow (a row of labelled figures).
class FitText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static constexpr qreal kGap = 14;
    static constexpr qreal kValueSize = 14;
    static constexpr qreal kLabelSize = 11;
    static constexpr qreal kMinValueSize = 10.5;
    static constexpr qreal kMinLabelSize = 9.5;

    struct Figure {
        QString label;
        QString value;
    };
    struct RowSizes {
        qreal valueSize = kValueSize;
        qreal labelSize = kLabelSize;
        QList<int> flex;
    };

    explicit FitText(QObject *parent = nullptr) : QObject(parent) {}
    static FitText *create(QQmlEngine *, QJSEngine *) { return new FitText; }

    // The size for text on one line in width: the font's own size (14 without
    // one) when it fits or width is not a usable number, else shrunk to fit,
    // not below minSize.
    [[nodiscard]] static qreal lineSize(const QString& text, const QFont& font, qreal width,
                                        qreal minSize);
    // Label and value sizes and each figure's share for a row of figures,
    // the sizes (and their floors) times the text scale.
    [[nodiscard]] static RowSizes rowSizes(const QList<Figure>& figures, const QFont& font,
                                           qreal width, qreal scale = 1.0);

    Q_INVOKABLE [[nodiscard]] qreal fitSize(const QString& text, const QFont& font, qreal width,
                                            qreal minSize) const;
    // figures: Figure objects or {label, value} maps; returns {valueSize, labelSize, flex}.
    Q_INVOKABLE [[nodiscard]] QVariantMap figureRow(const QVariant& figures, const QFont& font,
                                                    qreal width, qreal scale = 1.0) const;

  private:
    [[nodiscard]] static qreal baseSize(const QFont& font);
};
