#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The one search rule of the app, as text: lower case (per code point,
// Unicode's simple mapping, whatever the interface language, so "İstanbul"
// reads "istanbul"); Persian and Arabic-Indic digits as Latin ones; Arabic
// yeh, kaf, heh-with-yeh and teh marbuta as their Persian forms; alef with
// hamza or madda as a bare alef; zero-width characters and direction marks
// as blanks; the thousands separators "," "٬" "،" dropped; every run of
// Unicode white space as one blank, trimmed. Nothing else is folded (Latin
// accents, other hamza forms, diacritics and the tatweel stay).
[[nodiscard]] QString searchNormalize(const QString& text);

// A typed search: every token of the query must occur somewhere in the
// record's fields, in any order, not only at word starts.
//
// Lists with many rows can keep each record's haystack(fields) and test it
// with matchesNormalized, instead of normalising every field on every rebuild.
class SearchQuery {
  public:
    explicit SearchQuery(const QString& text = {});

    [[nodiscard]] bool isEmpty() const { return m_tokens.isEmpty(); }
    [[nodiscard]] const QStringList& tokens() const { return m_tokens; }

    // Null and empty fields are skipped. An empty query matches everything.
    [[nodiscard]] bool matches(const QStringList& fields) const;
    // haystack is what haystack() made of a record's fields.
    [[nodiscard]] bool matchesNormalized(const QString& haystack) const {
        return matchesNormalized(QStringView(haystack));
    }
    [[nodiscard]] bool matchesNormalized(QStringView haystack) const;

    [[nodiscard]] static QString normalize(const QString& text) { return searchNormalize(text); }
    // The normalised present fields joined by one blank.
    [[nodiscard]] static QString haystack(const QStringList& fields);
    // The words of haystack(fields), each once, in the order they first
    // come, joined by one blank (a word met again may now and then stay
    // twice). A token holds no blank, so matchesNormalized finds in this
    // just what it finds in haystack(fields), and long texts that repeat
    // their words make a far shorter text to scan.
    [[nodiscard]] static QString distinctWords(const QStringList& fields);

  private:
    QStringList m_tokens;
};

// One query tried on many haystacks in a row, with the answers of
// matchesNormalized: the token that failed most often so far is tried
// first, so most records that lack a word cost one scan.
class SearchScan {
  public:
    explicit SearchScan(const SearchQuery& query);

    [[nodiscard]] bool isEmpty() const { return m_tokens.empty(); }
    [[nodiscard]] bool matches(QStringView haystack);

  private:
    // Whether the token (never empty) occurs in the haystack.
    [[nodiscard]] static bool occurs(QStringView token, QStringView haystack);

    struct Token {
        QString text;
        quint64 misses = 0;
    };
    std::vector<Token> m_tokens;
};
