/*
 * Checks how search text is folded, split into tokens and matched against a list of fields. Query
 * and fields go through the same normalization, so they meet in one set of letter forms, digits
 * and blanks. One table of matches is then run along three paths: on the fields themselves, on a
 * haystack joined from them beforehand, and on a string of their distinct words, and all three
 * must give the answer in the table. The last test compares a scan that is reused over many
 * haystacks with the plain match on each of them.
 */
#include "core/utils/search_query.h"
#include "support/test_main.h"

#include <QTest>

namespace tst_search_query {

// Qt Test runs the private slots in the order declared and takes a test's rows from the slot of
// the same name plus _data, so the two must be renamed together. Q_OBJECT stands in a .cpp here,
// which is why the generated .moc has to be included after the class.
class TestSearchQuery : public QObject {
    Q_OBJECT

  private slots:
    void normalize_data();
    void normalize();
    void tokens_data();
    void tokens();
    void matches_data();
    void matches();
    void cachedHaystackMatchesLikeTheFields_data();
    void cachedHaystackMatchesLikeTheFields();
    void distinctWords_data();
    void distinctWords();
    void distinctWordsMatchLikeTheFields_data();
    void distinctWordsMatchLikeTheFields();
    void distinctWordsKeepEveryWordOfALongText();
    void aScanAnswersAsEachHaystackWould_data();
    void aScanAnswersAsEachHaystackWould();
};

void TestSearchQuery::normalize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("lower case") << u"Web SITE"_qs << u"web site"_qs;
    // One code point to one, whatever the language: no combining dot after the i.
    QTest::newRow("dotted capital I") << u"İstanbul"_qs << u"istanbul"_qs;
    // Lower-casing by Turkish rules would give ıstanbul, which a query for istanbul could not
    // find.
    QTest::newRow("capital I is i, not dotless") << u"ISTANBUL"_qs << u"istanbul"_qs;
    QTest::newRow("dotless i stays") << u"ılık"_qs << u"ılık"_qs;
    // Full Unicode lower-casing gives ς at the end of a word. Keeping σ makes the result
    // independent of position, so a word and the start of a longer one fold alike.
    QTest::newRow("Greek capital sigma is always σ") << u"ΟΔΟΣ"_qs << u"οδοσ"_qs;
    QTest::newRow("Persian digits") << u"۰۱۲۳۴۵۶۷۸۹"_qs << u"0123456789"_qs;
    QTest::newRow("Arabic-Indic digits") << u"٠١٢٣٤٥٦٧٨٩"_qs << u"0123456789"_qs;
    // The folding goes from the Arabic code points to the Persian ones, so normalized text holds
    // U+06CC and U+06A9, whichever keyboard typed it.
    QTest::newRow("Arabic yeh and kaf") << u"\u064A\u0643"_qs << u"\u06CC\u06A9"_qs;
    QTest::newRow("heh with yeh above") << u"خانۀ"_qs << u"خانه"_qs;
    QTest::newRow("teh marbuta") << u"مدرسة"_qs << u"مدرسه"_qs;
    QTest::newRow("alef with madda") << u"آب"_qs << u"اب"_qs;
    QTest::newRow("alef with hamza above") << u"أحمد"_qs << u"احمد"_qs;
    QTest::newRow("alef with hamza below") << u"إیران"_qs << u"ایران"_qs;
    QTest::newRow("zero-width non-joiner splits") << u"می\u200Cروم"_qs << u"می روم"_qs;
    QTest::newRow("zero-width space, joiner and marks")
        << u"a\u200Bb\u200Dc\u200Ed\u200Fe"_qs << u"a b c d e"_qs;
    // Separators are deleted, not turned into blanks, so a grouped number stays one token. The
    // same holds between letters: a،b becomes ab, while a zero-width character in that place would
    // split it.
    QTest::newRow("thousands separators") << u"1,200 ۱٬۲۰۰ a،b"_qs << u"1200 1200 ab"_qs;
    QTest::newRow("runs of white space, trimmed") << u"  a \t\n b  "_qs << u"a b"_qs;
    // Unicode white space, not only ASCII.
    QTest::newRow("no-break, narrow and ideographic spaces")
        << u"a\u00A0b\u202Fc\u3000d\u2003e"_qs << u"a b c d e"_qs;
    QTest::newRow("next line and line separator") << u"a\u0085b\u2028c"_qs << u"a b c"_qs;
    QTest::newRow("a joiner beside a blank is one blank") << u"a \u200C b"_qs << u"a b"_qs;
    // These forms stay distinct, so a query must spell them as the field does.
    QTest::newRow("not folded: accents, hamza on yeh, diacritics, tatweel")
        << u"Café ئ بَ ـ"_qs << u"café ئ بَ ـ"_qs;
    QTest::newRow("emoji kept whole") << u"😀A"_qs << u"😀a"_qs;
    // The commas vanish and the blanks around them, with the joiner, shrink to one run that is
    // trimmed away. QCOMPARE treats a null and an empty QString as equal.
    QTest::newRow("separators only") << u" , ٬ \u200C "_qs << QString();
}

// The free function and the static member are two ways in to the same folding and must not drift
// apart.
void TestSearchQuery::normalize() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(searchNormalize(text), normalized);
    QCOMPARE(SearchQuery::normalize(text), normalized);
}

void TestSearchQuery::tokens_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("blanks only") << u"   "_qs << QStringList();
    QTest::newRow("commas only") << u",,٬،"_qs << QStringList();
    QTest::newRow("zero-width only") << u"\u200C\u200B\u200F"_qs << QStringList();
    QTest::newRow("two words") << u"  Ali   web "_qs << QStringList{u"ali"_qs, u"web"_qs};
    QTest::newRow("joined by a ZWNJ")
        << u"نیم\u200Cفاصله"_qs << QStringList{u"نیم"_qs, u"فاصله"_qs};
}

// Splitting follows normalization: a joiner has become a blank by then and parts two tokens, and a
// text of commas has nothing left to split. isEmpty() has to follow the tokens, not the length of
// the raw text.
void TestSearchQuery::tokens() {
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    const SearchQuery query(text);
    QCOMPARE(query.tokens(), tokens);
    QCOMPARE(query.isEmpty(), tokens.isEmpty());
}

void TestSearchQuery::matches_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("match");
    QTest::newRow("empty query matches all") << QString() << QStringList{u"x"_qs} << true;
    // With no tokens there is nothing that could be missing, so the match holds even without a
    // field.
    QTest::newRow("empty query, no fields") << u" ,\u200C"_qs << QStringList() << true;
    QTest::newRow("istanbul finds İstanbul")
        << u"istanbul"_qs << QStringList{u"İstanbul"_qs} << true;
    QTest::newRow("İSTANBUL finds istanbul")
        << u"İSTANBUL"_qs << QStringList{u"istanbul"_qs} << true;
    QTest::newRow("Persian digits find 123") << u"۱۲۳"_qs << QStringList{u"INV-123"_qs} << true;
    QTest::newRow("Arabic-Indic digits find 123") << u"١٢٣"_qs << QStringList{u"123"_qs} << true;
    QTest::newRow("1,200 finds 1200") << u"1,200"_qs << QStringList{u"1200"_qs} << true;
    QTest::newRow("1,200 finds ۱٬۲۰۰") << u"1,200"_qs << QStringList{u"۱٬۲۰۰ تومان"_qs} << true;
    QTest::newRow("Arabic yeh and kaf find Persian ones")
        << u"\u0643\u064A\u0641"_qs << QStringList{u"\u06A9\u06CC\u0641"_qs} << true;
    QTest::newRow("Persian yeh and kaf find Arabic ones")
        << u"\u06A9\u06CC\u0641"_qs << QStringList{u"\u0643\u064A\u0641"_qs} << true;
    QTest::newRow("bare alef finds alef with madda")
        << u"ابان"_qs << QStringList{u"آبان"_qs} << true;
    QTest::newRow("alef with hamza finds bare alef")
        << u"أحمد"_qs << QStringList{u"احمد"_qs} << true;
    QTest::newRow("ZWNJ query finds the parts apart")
        << u"می\u200Cروم"_qs << QStringList{u"می روم"_qs} << true;
    QTest::newRow("ZWNJ query finds the parts in another order")
        << u"می\u200Cروم"_qs << QStringList{u"روم"_qs, u"می"_qs} << true;
    // The field folds to two words with a blank between them, and the unbroken query is one token
    // that cannot reach across it. A joiner in the query would split it too, as in the rows above.
    QTest::newRow("without the joiner is one token")
        << u"میروم"_qs << QStringList{u"می\u200Cروم"_qs} << false;
    QTest::newRow("tokens in any field, any order")
        << u"ali web"_qs << QStringList{u"Web site"_qs, u"Ali"_qs} << true;
    QTest::newRow("fields are joined with a blank")
        << u"aliweb"_qs << QStringList{u"Web site"_qs, u"Ali"_qs} << false;
    QTest::newRow("substrings, not word starts")
        << u"site"_qs << QStringList{u"Website"_qs} << true;
    QTest::newRow("every token must occur")
        << u"ali mohammadi"_qs << QStringList{u"Ali Rezaei"_qs} << false;
    QTest::newRow("absent and empty fields never match")
        << u"a"_qs << QStringList{QString(), u""_qs, u"xyz"_qs} << false;
    QTest::newRow("absent fields are skipped")
        << u"xyz"_qs << QStringList{QString(), u"XYZ"_qs} << true;
    QTest::newRow("accents are not folded") << u"cafe"_qs << QStringList{u"Café"_qs} << false;
}

void TestSearchQuery::matches() {
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(bool, match);
    QCOMPARE(SearchQuery(query).matches(fields), match);
}

// Taking over the rows of matches() means a row added there is tested on this path as well.
void TestSearchQuery::cachedHaystackMatchesLikeTheFields_data() {
    matches_data();
}

// matchesNormalized() takes text that is already folded, so the fields have to pass through
// haystack() first; only the query is folded here.
void TestSearchQuery::cachedHaystackMatchesLikeTheFields() {
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(bool, match);
    QCOMPARE(SearchQuery(query).matchesNormalized(SearchQuery::haystack(fields)), match);
}

void TestSearchQuery::distinctWords_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("words");
    QTest::newRow("no fields") << QStringList() << QString();
    QTest::newRow("repeated words once") << QStringList{u"a b a c b a"_qs} << u"a b c"_qs;
    // Words are compared after folding, across field borders, and keep the order in which they
    // first appear: logo, x, then y.
    QTest::newRow("the same word in two fields")
        << QStringList{u"Logo x"_qs, u"logo  y\nLOGO"_qs} << u"logo x y"_qs;
    QTest::newRow("absent and empty fields") << QStringList{QString(), u""_qs, u"a"_qs} << u"a"_qs;
    QTest::newRow("a field without words")
        << QStringList{u"a"_qs, u" , ٬ "_qs, u"b"_qs} << u"a b"_qs;
    // Only whole words count as repeats. Both site and web occur inside website, yet they stay.
    QTest::newRow("a word and a part of it")
        << QStringList{u"website site web"_qs} << u"website site web"_qs;
    // Both spellings of the first word fold to one, and ۱۲ becomes 12, so four words leave two.
    QTest::newRow("letter forms folded first")
        << QStringList{u"\u0643\u064A\u0641 \u06A9\u06CC\u0641 ۱۲ 12"_qs}
        << u"\u06A9\u06CC\u0641 12"_qs;
    QTest::newRow("a joiner splits") << QStringList{u"می\u200Cروم می"_qs} << u"می روم"_qs;
    QTest::newRow("pairs kept whole") << QStringList{u"😀 😀a 😀"_qs} << u"😀 😀a"_qs;
}

void TestSearchQuery::distinctWords() {
    QFETCH(QStringList, fields);
    QFETCH(QString, words);
    QCOMPARE(SearchQuery::distinctWords(fields), words);
}

void TestSearchQuery::distinctWordsMatchLikeTheFields_data() {
    matches_data();
}

// Dropping repeats cannot change an answer: a token holds no blank, so wherever it occurs it lies
// inside a single word, and one copy of each word is kept.
void TestSearchQuery::distinctWordsMatchLikeTheFields() {
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(bool, match);
    QCOMPARE(SearchQuery(query).matchesNormalized(SearchQuery::distinctWords(fields)), match);
}

// More distinct words than a text usually has, each twice: every one is
// still found, and no two words run together.
void TestSearchQuery::distinctWordsKeepEveryWordOfALongText() {
    QStringList words;
    // The closing x keeps one word from being found inside another. Without it, w1 would also be
    // found in w10, and a lost w1 would go unnoticed.
    for (int i = 0; i < 3000; ++i) words.append(u"w%1x"_qs.arg(i));
    const QString text = words.join(u' ') + u'\n' + words.join(u' ');
    const QString distinct = SearchQuery::distinctWords({text});
    // With single blanks between words, the 3000 words take 19889 units and the doubled text
    // 39779.
    QVERIFY(distinct.size() < text.size());
    for (const QString& word : words)
        QVERIFY2(SearchQuery(word).matchesNormalized(distinct), qPrintable(word));
    // This could only be found if w0x and w1x stood together without a blank, as in w0xw1x.
    QVERIFY(!SearchQuery(u"0xw1"_qs).matchesNormalized(distinct));
}

void TestSearchQuery::aScanAnswersAsEachHaystackWould_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << QString();
    QTest::newRow("one word") << u"logo"_qs;
    // The rare word comes second, so the scan soon tries it first.
    QTest::newRow("a common word, then a rare one") << u"ask rare"_qs;
    QTest::newRow("a rare word, then a common one") << u"rare ask"_qs;
    QTest::newRow("three words") << u"ask logo rare"_qs;
    // One token occurs in most haystacks and the other in none, so a scan that stopped at the
    // first hit would answer wrongly.
    QTest::newRow("a word nowhere") << u"ask zzz"_qs;
    // Both words fold to ask; the repeat must not change the answer.
    QTest::newRow("the same word twice") << u"ask ASK"_qs;
    QTest::newRow("one unit") << u"k"_qs;
    QTest::newRow("inside a word") << u"ogo"_qs;
    // "raw" comes first and starts like "rare".
    QTest::newRow("after a word that starts alike") << u"rar"_qs;
    // The query has 24 units, while the longest haystack, the one for i = 0, has 16.
    QTest::newRow("longer than any haystack") << u"askaskaskaskaskaskaskask"_qs;
    QTest::newRow("a pair") << u"😀"_qs;
}

// The divisors make words common or rare: ask is in 166 of the 200 haystacks, rare in only 12. For
// i = 119 the text is "raw ask rare", where a search for rar must get past raw and still find
// rare.
void TestSearchQuery::aScanAnswersAsEachHaystackWould() {
    QFETCH(QString, query);
    QStringList haystacks;
    for (int i = 0; i < 200; ++i) {
        QStringList words{u"ask"_qs};
        if (i % 7 == 0) words.prepend(u"raw"_qs);
        if (i % 11 == 0) words.append(u"😀"_qs);
        if (i % 3 == 0) words.append(u"logo"_qs);
        if (i % 17 == 0) words.append(u"rare"_qs);
        // This drops raw where it was put in front, and ask otherwise. For i = 5 nothing remains,
        // so empty haystacks are covered too.
        if (i % 5 == 0) words.removeFirst();
        haystacks.append(SearchQuery::haystack({words.join(u' ')}));
    }
    const SearchQuery search(query);
    // One scan sees all the haystacks in turn, so whatever it keeps from earlier ones must not
    // alter a later answer.
    SearchScan scan(search);
    QCOMPARE(scan.isEmpty(), search.isEmpty());
    for (const QString& haystack : haystacks)
        QCOMPARE(scan.matches(haystack), search.matchesNormalized(haystack));
}

KORVALT_TEST_GUILESS_MAIN(TestSearchQuery)

}  // namespace tst_search_query
#include "tst_search_query.moc"
