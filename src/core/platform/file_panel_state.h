#pragma once

#include "core/platform/file_panel_rows.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>

// One kind of file a caller opens or saves: "PDF" with {"pdf"}. No suffixes:
// any file.
struct FileKind {
    QString label;
    QStringList suffixes;
};

// What the app's own open or save panel shows and decides: the folder, its
// path as steps, the rows, the typed name, the chosen kind, the overwrite
// question and the answer. The view (FilePanel.qml) lays it out and calls
// its verbs; the opener awaits finished().
class FilePanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app when it opens a file panel")
    Q_PROPERTY(bool saving READ saving CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY folderChanged)
    Q_PROPERTY(bool atRoot READ atRoot NOTIFY folderChanged)
    // [{name, path}], from the root to the folder itself.
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY folderChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindIndexChanged)
    Q_PROPERTY(FilePanelRows *rows READ rows CONSTANT)
    // A word under the name field (a name that cannot be a file's); empty when none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY canAcceptChanged)

  public:
    enum class Mode { Open, Save };

    FilePanelState(Mode mode, const QString& folder, const QString& suggestedName,
                   QList<FileKind> kinds, QObject *parent = nullptr);

    [[nodiscard]] bool saving() const { return m_mode == Mode::Save; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] QUrl folderUrl() const;
    [[nodiscard]] bool atRoot() const;
    [[nodiscard]] QVariantList crumbs() const;
    [[nodiscard]] QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    [[nodiscard]] QStringList kindLabels() const;
    [[nodiscard]] int kindIndex() const { return m_kindIndex; }
    void setKindIndex(int index);
    [[nodiscard]] FilePanelRows *rows() const { return m_rows; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool canAccept() const;

    // Shows another folder; the typed name stays.
    Q_INVOKABLE void openFolder(const QString& path);
    Q_INVOKABLE void goUp();
    // The row under the keyboard or the pointer (what Open takes).
    Q_INVOKABLE void select(int row);
    // A click: selects; while saving, a file's name goes into the name field.
    Q_INVOKABLE void pick(int row);
    // Enter or a double click: a folder opens, a file is chosen.
    Q_INVOKABLE void activate(int row);
    // The accept button or Enter in the name field.
    Q_INVOKABLE void accept();
    // The reply to overwriteAsked.
    Q_INVOKABLE void answerOverwrite(bool replace);
    Q_INVOKABLE void cancel();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool accepted() const { return m_accepted; }
    [[nodiscard]] QString chosenPath() const { return m_chosen; }

    // The path to save a typed name under: in folder, with the kind's first
    // suffix added when the name ends in none of them. Empty for a name that
    // cannot be a file in that folder (blank, ".", "..", or with a slash).
    [[nodiscard]] static QString savePath(const QString& folder, const QString& name,
                                          const QStringList& suffixes);
    // The steps from the root to folder, each {name, path}; the root is "/".
    [[nodiscard]] static QVariantList crumbsOf(const QString& folder);

  signals:
    void folderChanged();
    void fileNameChanged();
    void kindIndexChanged();
    void messageChanged();
    void canAcceptChanged();
    // A file by that name is there: answerOverwrite says whether to replace it.
    void overwriteAsked(const QString& question);
    void finished();

  private:
    void finish(bool accepted, const QString& path);
    void setMessage(const QString& message);
    void setSelected(const QString& path);
    [[nodiscard]] QStringList currentSuffixes() const;

    Mode m_mode;
    QString m_folder;
    QString m_fileName;
    QList<FileKind> m_kinds;
    int m_kindIndex = 0;
    FilePanelRows *m_rows;
    QString m_selected;  // the selected file, for Open
    QString m_pending;   // the file waiting for the overwrite answer
    QString m_message;
    QString m_chosen;
    bool m_accepted = false;
    bool m_finished = false;
};
