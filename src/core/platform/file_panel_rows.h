#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>

// The rows of the app's file panel over a folder listing (Qt's
// FolderListModel, or any model with its role names): folders first, then
// the files of the chosen kinds, each group in the interface language's
// order; hidden entries left out. Sizes and dates come as finished text.
class FilePanelRows : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the file panel's state")
    Q_PROPERTY(QAbstractItemModel *source READ source WRITE setSource NOTIFY sourceChanged)

  public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        IsDirRole,
        SizeTextRole,
        DateTextRole,
    };

    explicit FilePanelRows(QObject *parent = nullptr);

    [[nodiscard]] QAbstractItemModel *source() const { return sourceModel(); }
    void setSource(QAbstractItemModel *model);

    // Lower-case file name endings without the dot ("pdf"); empty: every file.
    void setSuffixes(const QStringList& suffixes);
    [[nodiscard]] QStringList suffixes() const { return m_suffixes; }

    [[nodiscard]] QString nameAt(int row) const;
    [[nodiscard]] QString pathAt(int row) const;
    [[nodiscard]] bool isDirAt(int row) const;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // "12 KB" in the language's digits; a folder shows none.
    [[nodiscard]] static QString sizeText(qint64 bytes);

  signals:
    void sourceChanged();

  protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                        const QModelIndex& sourceParent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    [[nodiscard]] QVariant sourceValue(const QModelIndex& sourceIndex, int role) const;
    void findRoles(const QAbstractItemModel *model);

    QStringList m_suffixes;
    // The listing's own role numbers, looked up by name.
    int m_nameRole = -1;
    int m_pathRole = -1;
    int m_dirRole = -1;
    int m_sizeRole = -1;
    int m_modifiedRole = -1;
};
