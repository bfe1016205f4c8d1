/*
 * Keeps the panel's decisions apart from its view, which calls the verbs and follows the change
 * signals. Row numbers go through m_rows, whose suffixes follow the chosen kind. What can be
 * accepted comes from the typed name when saving and from the selected file when opening. A save
 * onto an existing file is held in m_pending until answerOverwrite. Both acceptance and cancel end
 * in finish(), which takes effect once.
 */
#include "core/platform/file_panel_state.h"

#include "core/l10n/localization.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

FilePanelState::FilePanelState(Mode mode, const QString& folder, const QString& suggestedName,
                               QList<FileKind> kinds, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_fileName(suggestedName)
    , m_kinds(std::move(kinds))
    , m_rows(new FilePanelRows(this)) {
    // The list is never left empty, so currentSuffixes can read the entry at index 0 without a
    // check; setKindIndex keeps later indexes in range.
    if (m_kinds.isEmpty()) m_kinds << FileKind{Localization::text("common.all_files"), {}};
    m_rows->setSuffixes(currentSuffixes());
}

QString FilePanelState::title() const {
    return Localization::text(saving() ? "file_panel.save_title" : "file_panel.open_title");
}

QUrl FilePanelState::folderUrl() const {
    return QUrl::fromLocalFile(m_folder);
}

bool FilePanelState::atRoot() const {
    return QDir(m_folder).isRoot();
}

QVariantList FilePanelState::crumbs() const {
    return crumbsOf(m_folder);
}

void FilePanelState::setFileName(const QString& name) {
    if (name == m_fileName) return;
    // canAccept is computed, not stored, so it is read before and after the change and signalled
    // when it flips: "a" to "ab" emits nothing for it, "a" to blank does.
    const bool couldAccept = canAccept();
    m_fileName = name;
    emit fileNameChanged();
    // A message about the former name no longer applies.
    setMessage({});
    if (couldAccept != canAccept()) emit canAcceptChanged();
}

QStringList FilePanelState::kindLabels() const {
    QStringList labels;
    for (const FileKind& kind : m_kinds) labels << kind.label;
    return labels;
}

void FilePanelState::setKindIndex(int index) {
    if (index == m_kindIndex || index < 0 || index >= m_kinds.size()) return;
    m_kindIndex = index;
    m_rows->setSuffixes(currentSuffixes());
    emit kindIndexChanged();
}

QStringList FilePanelState::currentSuffixes() const {
    return m_kinds.at(m_kindIndex).suffixes;
}

bool FilePanelState::canAccept() const {
    return saving() ? !m_fileName.trimmed().isEmpty() : !m_selected.isEmpty();
}

void FilePanelState::openFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A path that is no folder leaves the panel where it is. The comparison works because m_folder
    // is held in the same cleaned, absolute form.
    if (folder == m_folder || !QFileInfo(folder).isDir()) return;
    m_folder = folder;
    // The selection belongs to the folder being left; kept, it would let Open accept a file that
    // is no longer shown.
    setSelected({});
    emit folderChanged();
}

void FilePanelState::goUp() {
    // absolutePath drops the last step: from "/data/in" it gives "/data".
    if (!atRoot()) openFolder(QFileInfo(m_folder).absolutePath());
}

void FilePanelState::setSelected(const QString& path) {
    if (path == m_selected) return;
    const bool couldAccept = canAccept();
    m_selected = path;
    if (couldAccept != canAccept()) emit canAcceptChanged();
}

void FilePanelState::select(int row) {
    // A folder or a row out of range, such as -1, clears the selection, so Open has nothing to
    // accept.
    const bool file = row >= 0 && row < m_rows->rowCount() && !m_rows->isDirAt(row);
    setSelected(file ? m_rows->pathAt(row) : QString());
}

void FilePanelState::pick(int row) {
    select(row);
    if (saving() && !m_selected.isEmpty()) setFileName(m_rows->nameAt(row));
}

void FilePanelState::activate(int row) {
    if (row < 0 || row >= m_rows->rowCount()) return;
    if (m_rows->isDirAt(row)) {
        openFolder(m_rows->pathAt(row));
        return;
    }
    // While saving, pick puts the file's name into the field from which accept builds its path, so
    // activating an existing file leads to the overwrite question.
    pick(row);
    accept();
}

void FilePanelState::accept() {
    // A second accept is ignored while the overwrite question is open.
    if (m_finished || !m_pending.isEmpty()) return;
    if (!saving()) {
        if (!m_selected.isEmpty()) finish(true, m_selected);
        return;
    }
    const QString path = savePath(m_folder, m_fileName, currentSuffixes());
    if (path.isEmpty()) {
        // A blank name gets no message; canAccept is already false for it.
        if (!m_fileName.trimmed().isEmpty()) setMessage(Localization::text("file_panel.bad_name"));
        return;
    }
    const QFileInfo target(path);
    // A typed folder name opens that folder, as the path above would.
    if (target.isDir()) {
        openFolder(path);
        setFileName({});
        return;
    }
    if (target.exists()) {
        // Set before the signal, so that a handler replying at once finds the path.
        m_pending = path;
        emit overwriteAsked(
            Localization::text("file_panel.replace_question", {{"name", target.fileName()}}));
        return;
    }
    finish(true, path);
}

void FilePanelState::answerOverwrite(bool replace) {
    // Cleared on either reply: after a "no" accept works again, and a repeated reply finds an
    // empty path and does nothing.
    const QString path = std::exchange(m_pending, QString());
    if (replace && !path.isEmpty()) finish(true, path);
}

void FilePanelState::cancel() {
    finish(false, {});
}

void FilePanelState::finish(bool accepted, const QString& path) {
    // The first answer stands, so a later cancel cannot undo a choice. The fields are set before
    // the signal because the waiting coroutine reads them once it resumes.
    if (m_finished) return;
    m_finished = true;
    m_accepted = accepted;
    m_chosen = path;
    emit finished();
}

void FilePanelState::setMessage(const QString& message) {
    if (message == m_message) return;
    m_message = message;
    emit messageChanged();
}

QString FilePanelState::savePath(const QString& folder, const QString& name,
                                 const QStringList& suffixes) {
    const QString typed = name.trimmed();
    // A slash would lead out of the folder shown, and a null character cannot be part of a file
    // name.
    if (typed.isEmpty() || typed == QLatin1String(".") || typed == QLatin1String("..") ||
        typed.contains(QLatin1Char('/')) || typed.contains(QChar(0)))
        return {};
    QString file = typed;
    const QString suffix = QFileInfo(typed).suffix().toLower();
    // With {"pdf"}, "report" becomes "report.pdf", "report.txt" becomes "report.txt.pdf" and
    // "Report.PDF" stays as typed.
    if (!suffixes.isEmpty() && !suffixes.contains(suffix, Qt::CaseInsensitive))
        file += QLatin1Char('.') + suffixes.first();
    return QDir(folder).filePath(file);
}

QVariantList FilePanelState::crumbsOf(const QString& folder) {
    QVariantList steps;
    QString path = QDir::cleanPath(folder);
    QStringList names;
    QStringList paths;
    // Walks upwards and prepends: "/a/b" gives the names "a", "b" with the paths "/a", "/a/b". The
    // root is not collected here; it is put in front afterwards, so "/" alone yields one step.
    while (!QDir(path).isRoot() && !path.isEmpty()) {
        names.prepend(QFileInfo(path).fileName());
        paths.prepend(path);
        const QString up = QFileInfo(path).absolutePath();
        // A path that is its own parent would otherwise loop for ever.
        if (up == path) break;
        path = up;
    }
    steps << QVariantMap{{QStringLiteral("name"), QStringLiteral("/")},
                         {QStringLiteral("path"), QDir::rootPath()}};
    for (qsizetype i = 0; i < names.size(); ++i)
        steps << QVariantMap{{QStringLiteral("name"), names.at(i)},
                             {QStringLiteral("path"), paths.at(i)}};
    return steps;
}

#include "moc_file_panel_state.cpp"
