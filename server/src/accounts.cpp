/*
 * Serves the account routes: sign-up, sign-in, mailed codes, password and profile changes, and
 * deletion. A handler checks the request body, opens a connection, and groups related writes in
 * one write transaction; mail, file removal and the success reply follow the commit. Refusals
 * leave as HttpError. Codes pass from storeCode to consumeCode and sessions from issueToken to
 * authenticate, with the database holding only hashes of both. Where a refusal must still leave
 * its count behind, the handler commits before it throws.
 */
#include "accounts.h"

#include "crypto.h"
#include "router.h"
#include "sign_in_limits.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <regex>

namespace {

// The purpose is part of a code's row key and of its hash, so a code mailed for one purpose is no
// use for another.
constexpr std::string_view kVerifyPurpose = "verify";
constexpr std::string_view kLoginPurpose = "login";
constexpr std::string_view kResetPurpose = "reset";
constexpr std::array kLocales = {"fa", "en", "tr", "fr"};
// The minimum counts characters and the maximum counts bytes: eight two-byte letters are 16 bytes
// and pass both. The byte limit bounds what is handed to the slow hash.
constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxNameChars = 100;
constexpr std::size_t kMaxFieldChars = 255;
// One hour, 3,600,000 ms. It is both the least step by which a session's use mark moves and the
// least time between two sweeps of idle sessions.
constexpr std::int64_t kUseMarkStepMs = 60 * 60 * 1000;

// The columns the sign-in checks need, in the order findUser selects them. authenticate fills only
// disabledReason, to build its error, so other fields of that copy hold defaults.
struct UserRow {
    std::int64_t id = 0;
    std::string email;
    std::string passwordHash;
    bool verified = false;
    bool twoFactor = false;
    bool disabled = false;
    std::optional<std::string> disabledReason;
};

// The column name is pasted into the SQL, so callers must pass a fixed name from the code, never
// text of a request. The value is always bound as a parameter.
std::optional<UserRow> findUser(Connection& db, std::string_view column, const Json& value) {
    const std::string sql =
        "SELECT id, email, password_hash, verified, two_factor, disabled, disabled_reason "
        "FROM users WHERE " +
        std::string(column) + " = ?";
    Statement query = db.prepare(sql);
    // The Json value carries either an id or a text, and each is bound in its own type. Any other
    // kind of value makes the string conversion throw.
    if (value.is_number_integer())
        query.bind(1, value.get<std::int64_t>());
    else
        query.bind(1, value.get<std::string>());
    if (!query.step()) return std::nullopt;
    // The indexes follow the SELECT list and the values follow the field order of UserRow: a
    // column added in one place has to be added in all three.
    return UserRow{query.integer(0),      query.text(1),         query.text(2),
                   query.integer(3) != 0, query.integer(4) != 0, query.integer(5) != 0,
                   query.optionalText(6)};
}

// Expects the address trimmed and in lower case, as emailField returns it and registerAccount
// stores it.
std::optional<UserRow> findByEmail(Connection& db, const std::string& email) {
    return findUser(db, "email", Json(email));
}

// For ids that come from a session. The account may have been deleted since the session was
// checked, and the answer is then the same 401 as for a missing session.
UserRow findById(Connection& db, std::int64_t id) {
    auto user = findUser(db, "id", Json(id));
    if (!user) throw HttpError(401, "unauthenticated");
    return *user;
}

// Returns the error instead of throwing it, so the caller's `throw` stays visible. The reason is
// sent as null when none is stored.
HttpError disabledError(const UserRow& user) {
    return HttpError::withBody(
        403, Json{{"message", "account_disabled"},
                  {"reason", user.disabledReason ? Json(*user.disabledReason) : Json(nullptr)}});
}

bool isValidEmail(const std::string& email) {
    static const std::regex pattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    return email.size() <= 254 && std::regex_match(email, pattern);
}

// Seven to fifteen digits with an optional leading plus: +1234567 passes, 123-4567 does not.
// Nothing is normalised, so the same number with and without the plus counts as two different
// texts.
bool isValidMobile(const std::string& mobile) {
    static const std::regex pattern(R"(^\+?[0-9]{7,15}$)");
    return std::regex_match(mobile, pattern);
}

// The e-mail of a body, trimmed and in lower case: addresses compare
// without regard to case.
std::string emailField(const Json& body) {
    // Cleaned before it is checked, so the text that passes is also the one used for lookups and
    // as the key of the rate limits.
    const std::string email = lowercase(trimmed(requiredText(body, "email")));
    if (!isValidEmail(email))
        throw HttpError::validation("email", "The email must be a valid email address.");
    return email;
}

// For passwords compared with a stored hash. Only an empty one is refused: the length rules of
// newPasswordProblem apply when a password is set, not when it is used.
std::string passwordField(const Json& body, std::string_view field) {
    const std::string password = requiredSecret(body, field);
    if (password.empty())
        throw HttpError::validation(field, "The " + std::string(field) + " field is required.");
    return password;
}

// Gives the message for the client, or nullopt when the password may be set.
std::optional<std::string> newPasswordProblem(const std::string& password) {
    if (utf8Length(password) < kMinPassword) return "The password must be at least 8 characters.";
    if (password.size() > kMaxPasswordBytes) return "The password is too long.";
    return std::nullopt;
}

// Call it inside a write transaction: requireUser locks the account's row, so the account cannot
// be deleted between the check and the insert. The returned token is the only readable copy, since
// the table keeps its SHA-256, the value authenticate looks up.
std::string issueToken(Connection& db, std::int64_t userId) {
    requireUser(db, userId);
    const std::string token = crypto::newToken();
    const std::int64_t now = nowMs();
    db.prepare("INSERT INTO tokens (hash, user_id, created_ms, used_ms) VALUES (?, ?, ?, ?)")
        .bindBlob(1, crypto::sha256(token))
        .bind(2, userId)
        .bind(3, now)
        .bind(4, now)
        .run();
    return token;
}

// Handlers build this before they commit, so the user is read in the same transaction that issued
// the token.
Json authReply(Connection& db, std::int64_t userId, const std::string& token) {
    return Json{{"token", token}, {"user", userJson(db, userId)}};
}

// Hashes the user, the purpose and the digits together: user 7 signing in with 123456 gives the
// hash of "7:login:123456". The same digits for another user or purpose hash differently, so a row
// fits only its own owner. storeCode and consumeCode must build the text alike.
std::string codeHash(std::int64_t userId, std::string_view purpose, std::string_view code) {
    return crypto::sha256(std::to_string(userId) + ":" + std::string(purpose) + ":" +
                          std::string(code));
}

// A new code replaces any earlier one of the same purpose. The caller sends
// it once the transaction has committed.
std::string storeCode(ServerContext& context, Connection& db, std::int64_t userId,
                      std::string_view purpose) {
    requireUser(db, userId);
    const std::string code = crypto::newCode();
    // The upsert rests on a unique key over user_id and purpose, which keeps one live code per
    // pair. The new code starts with no attempts against it, while the rows in code_failures stay
    // as they are.
    db.prepare(
          "INSERT INTO codes (user_id, purpose, code_hash, expires_ms, attempts) VALUES "
          "(?, ?, ?, ?, 0) ON CONFLICT (user_id, purpose) DO UPDATE SET "
          "code_hash = excluded.code_hash, expires_ms = excluded.expires_ms, attempts = 0")
        .bind(1, userId)
        .bind(2, purpose)
        .bindBlob(3, codeHash(userId, purpose, code))
        .bind(4, nowMs() + context.config.codeLifetimeMs)
        .run();
    return code;
}

// Whether `code` is the user's live code for the purpose. A right code is
// used up; a wrong one counts against the code, which dies after the allowed
// number of attempts, and against the account's daily budget for the
// purpose, which new codes do not renew. The caller commits either way; the
// account's row, locked here until then, keeps parallel guesses in line.
bool consumeCode(ServerContext& context, Connection& db, std::int64_t userId,
                 std::string_view purpose, const std::string& typed) {
    // The lock comes before anything is counted. Without it, parallel guesses could all read the
    // same number of failures and each pass the limit.
    requireUser(db, userId);
    const std::int64_t now = nowMs();
    // Failures that have left the window go first, so the count below needs no condition on time.
    db.prepare("DELETE FROM code_failures WHERE user_id = ? AND purpose = ? AND at_ms <= ?")
        .bind(1, userId)
        .bind(2, purpose)
        .bind(3, now - context.config.codeFailureWindowMs)
        .run();
    Statement failures =
        db.prepare("SELECT COUNT(*) FROM code_failures WHERE user_id = ? AND purpose = ?");
    failures.bind(1, userId).bind(2, purpose);
    failures.step();
    // Thrown before the code is looked at: once the budget is spent, even the right code is
    // refused until old failures leave the window.
    if (failures.integer(0) >= context.config.codeFailuresPerDay)
        throw HttpError(429, "too_many_requests");

    Statement query = db.prepare(
        "SELECT code_hash, expires_ms, attempts FROM codes WHERE user_id = ? AND purpose = ?");
    query.bind(1, userId).bind(2, purpose);
    // With no code stored there is nothing to guess, so the try is not added to the failures.
    if (!query.step()) return false;
    // The row is copied out here because drop() may delete it further down.
    const std::string stored = query.text(0);
    const std::int64_t expires = query.integer(1);
    const std::int64_t attempts = query.integer(2);
    auto drop = [&] {
        db.prepare("DELETE FROM codes WHERE user_id = ? AND purpose = ?")
            .bind(1, userId)
            .bind(2, purpose)
            .run();
    };
    // A code is dead from the very millisecond it expires. The last allowed wrong guess already
    // drops the row below, so the attempts test matters when the configured limit has been lowered
    // since.
    if (expires <= nowMs() || attempts >= context.config.codeAttempts) {
        drop();
        return false;
    }
    // Blanks around a pasted code are forgiven. Anything else than six ASCII digits can't match,
    // but it still counts as a wrong guess.
    const std::string code = trimmed(typed);
    const bool wellFormed =
        code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos;
    const std::string typedHash = codeHash(userId, purpose, code);
    // sodium_memcmp takes the same time wherever the first difference lies, but it reads the same
    // length from both sides, so the sizes must be compared first.
    if (wellFormed && stored.size() == typedHash.size() &&
        sodium_memcmp(stored.data(), typedHash.data(), stored.size()) == 0) {
        // Deleted in the caller's transaction, so a right code works once, and only if the caller
        // commits.
        drop();
        return true;
    }
    // Recorded apart from the code's own counter, because this row has to outlive the code.
    db.prepare("INSERT INTO code_failures (user_id, purpose, at_ms) VALUES (?, ?, ?)")
        .bind(1, userId)
        .bind(2, purpose)
        .bind(3, now)
        .run();
    // `attempts` was read before this guess, hence the + 1. With a limit of 5, the fifth wrong
    // guess reads 4, reaches 5 and deletes the code.
    if (attempts + 1 >= context.config.codeAttempts)
        drop();
    else
        db.prepare("UPDATE codes SET attempts = attempts + 1 WHERE user_id = ? AND purpose = ?")
            .bind(1, userId)
            .bind(2, purpose)
            .run();
    return false;
}

// Code e-mails per address, counted beside the sign-in attempts under a key
// of their own.
void requireCodeAllowance(ServerContext& context, Connection& db, const std::string& email) {
    if (!takeRateEvent(context, db, "code:" + email, context.config.codeRequestsPerWindow))
        throw HttpError(429, "too_many_requests");
}

// A signed-in user's own password, checked for an account change: wrong
// ones count per account in the sliding window, whatever the address.
class OwnPasswordAttempt {
  public:
    // The attempt is recorded before the password is checked, so parallel requests can't all check
    // first and count later. It stays recorded unless succeeded() is called, which makes every
    // early exit or exception count as a failure.
    OwnPasswordAttempt(ServerContext& context, Connection& db, std::int64_t userId) : m_db(db) {
        const auto id = takeRateEvent(context, db, "user:" + std::to_string(userId),
                                      context.config.loginAttemptsPerWindow);
        if (!id) throw HttpError(429, "too_many_requests");
        m_id = *id;
    }

    // The check passed: the attempt does not count.
    void succeeded() {
        // Takes back only this attempt; earlier wrong ones stay in the window.
        m_db.prepare("DELETE FROM sign_in_attempts WHERE id = ?").bind(1, m_id).run();
    }

  private:
    // Borrowed: the connection has to outlive the attempt.
    Connection& m_db;
    std::int64_t m_id = 0;
};

// The stored user whose password is `password`, or invalid_credentials.
// Unknown addresses take as long as wrong passwords.
UserRow checkCredentials(ServerContext& context, Connection& db, const std::string& email,
                         const std::string& password) {
    const auto user = findByEmail(db, email);
    // The operand order matters. The slow verification runs first, against the decoy hash for an
    // unknown address, and `user` is tested after it; the other way round, an unknown address
    // would be answered at once.
    const bool ok =
        crypto::verifyPassword(user ? user->passwordHash : context.decoyPasswordHash, password) &&
        user;
    if (!ok) throw HttpError(422, "invalid_credentials");
    return *user;
}

// Checks the password of a signed-in user for an account change. 422, never
// 401: the client signs out on 401 and would drop its local records.
void checkOwnPassword(ServerContext& context, Connection& db, const UserRow& user,
                      const std::string& password, std::string_view failureCode) {
    // A wrong password throws past succeeded(), and that is what leaves the attempt counted.
    OwnPasswordAttempt attempt(context, db, user.id);
    if (!crypto::verifyPassword(user.passwordHash, password))
        throw HttpError(422, std::string(failureCode));
    attempt.succeeded();
}

std::string hashPassword(ServerContext& context, const std::string& password) {
    return crypto::hashPassword(password, context.config.pwhashOps, context.config.pwhashMem);
}

// ---- handlers ----

void login(ServerContext& context, const Request& req, Response& res) {
    // The body is read and checked first, so a malformed request uses up no attempt.
    const Json body = jsonBody(req);
    const std::string email = emailField(body);
    const std::string password = passwordField(body, "password");

    auto db = context.db.connect();
    PasswordAttempt attempt(context, *db, res, email, clientAddress(context.config, req));
    const UserRow user = checkCredentials(context, *db, email, password);
    // Called as soon as the password proves right, before the account's state is looked at. The
    // refusals below therefore don't count as wrong passwords, and only someone who knows the
    // password gets to see them.
    attempt.succeeded();
    if (user.disabled) throw disabledError(user);
    if (!user.verified) throw HttpError(403, "email_not_verified");
    if (user.twoFactor) {
        // Counted before the transaction opens, so the allowance does not depend on whether the
        // code's transaction goes through.
        requireCodeAllowance(context, *db, email);
        Transaction tx(*db, Transaction::Mode::Write);
        const std::string code = storeCode(context, *db, user.id, kLoginPurpose);
        tx.commit();
        context.outbox.sendCode(email, std::string(kLoginPurpose), code);
        // The normal end of the first step, not a failure of the password: the client now asks for
        // the code and sends it with the same address and password to auth/login/verify.
        throw HttpError(403, "two_factor_required");
    }
    Transaction tx(*db, Transaction::Mode::Write);
    const std::string token = issueToken(*db, user.id);
    const Json reply = authReply(*db, user.id, token);
    tx.commit();
    sendJson(res, 200, reply);
}

// The second step of a two-factor sign-in. The first step left only a stored code and no session,
// so the password has to be sent and checked again here.
void loginVerify(ServerContext& context, const Request& req, Response& res) {
    const Json body = jsonBody(req);
    const std::string email = emailField(body);
    const std::string password = passwordField(body, "password");
    const std::string code = requiredSecret(body, "code");

    auto db = context.db.connect();
    PasswordAttempt attempt(context, *db, res, email, clientAddress(context.config, req));
    const UserRow user = checkCredentials(context, *db, email, password);
    // The password was right; a wrong code counts against the code and the
    // account's wrong login codes, never against its passwords.
    attempt.succeeded();
    if (user.disabled) throw disabledError(user);
    if (!user.verified) throw HttpError(403, "email_not_verified");
    Transaction tx(*db, Transaction::Mode::Write);
    // An account without two-factor skips consumeCode, so its code is not looked at, though the
    // body must still hold one.
    if (user.twoFactor && !consumeCode(context, *db, user.id, kLoginPurpose, code)) {
        // The commit keeps the failure that consumeCode has just written. Throwing without it
        // would lose the count and make wrong guesses free.
        tx.commit();
        throw HttpError(422, "invalid_code");
    }
    const std::string token = issueToken(*db, user.id);
    const Json reply = authReply(*db, user.id, token);
    tx.commit();
    sendJson(res, 200, reply);
}

// Gathers the problems of all fields and reports them in one 422, so the client can mark the whole
// form at once. The other handlers stop at the first problem.
void registerAccount(ServerContext& context, const Request& req, Response& res) {
    const Json body = jsonBody(req);
    Json errors = Json::object();
    auto fail = [&](const char *field, std::string text) {
        // The first message of a field wins, so a later check can't replace "is required" with a
        // complaint about the format.
        if (!errors.contains(field)) errors[field] = Json::array({std::move(text)});
    };
    // Returns an empty text after noting the problem, which lets reading go on with the other
    // fields. The checks below skip a field that already has an error.
    auto text = [&](const char *field) -> std::string {
        const auto it = body.find(field);
        if (it == body.end() || it->is_null()) {
            fail(field, std::string("The ") + field + " field is required.");
            return {};
        }
        if (!it->is_string()) {
            fail(field, std::string("The ") + field + " must be a string.");
            return {};
        }
        std::string value = it->get<std::string>();
        // The password is only hashed; every other field is stored.
        if (std::string_view(field) != "password" && !isStorableText(value)) {
            fail(field, std::string("The ") + field + " must be text.");
            return {};
        }
        return value;
    };

    const std::string firstName = trimmed(text("first_name"));
    const std::string lastName = trimmed(text("last_name"));
    const std::string mobile = trimmed(text("mobile"));
    const std::string email = lowercase(trimmed(text("email")));
    const std::string password = text("password");
    // A missing or null locale falls back to "fa", while one of the wrong type is an error. `body`
    // is const, so its operator[] must not meet a missing key: contains() has to come first.
    std::string locale =
        body.contains("locale") && !body["locale"].is_null() ? text("locale") : "fa";

    if (!errors.contains("first_name") &&
        (firstName.empty() || utf8Length(firstName) > kMaxNameChars))
        fail("first_name", "The first name must be 1 to 100 characters.");
    if (!errors.contains("last_name") && (lastName.empty() || utf8Length(lastName) > kMaxNameChars))
        fail("last_name", "The last name must be 1 to 100 characters.");
    if (!errors.contains("mobile") && !isValidMobile(mobile))
        fail("mobile", "The mobile format is invalid.");
    if (!errors.contains("email") && !isValidEmail(email))
        fail("email", "The email must be a valid email address.");
    if (!errors.contains("password")) {
        if (const auto problem = newPasswordProblem(password)) fail("password", *problem);
    }
    if (!errors.contains("locale") &&
        std::find(kLocales.begin(), kLocales.end(), locale) == kLocales.end())
        fail("locale", "The selected locale is invalid.");

    auto db = context.db.connect();
    // Run twice: here to refuse early, before the slow hash, and again under the locks, where the
    // answer is final. Fields with errors are skipped, as their text may be empty or malformed.
    auto checkTaken = [&] {
        if (!errors.contains("email") && findByEmail(*db, email))
            fail("email", "The email has already been taken.");
        if (!errors.contains("mobile")) {
            Statement query = db->prepare("SELECT 1 FROM users WHERE mobile = ?");
            query.bind(1, mobile);
            if (query.step()) fail("mobile", "The mobile has already been taken.");
        }
    };
    checkTaken();
    if (!errors.empty())
        throw HttpError::withBody(422, Json{{"message", "validation_failed"}, {"errors", errors}});

    // Comes after the checks, so a form sent back for correction uses up none of the address's
    // code e-mails.
    requireCodeAllowance(context, *db, email);
    // Hashing is slow on purpose; it stays outside the write lock.
    const std::string hash = hashPassword(context, password);

    Transaction tx(*db, Transaction::Mode::Write);
    // Two registrations of one address or number wait for each other here.
    db->lockKey("email:" + email);
    // The address is locked before the number, in the same order for every registration. Two
    // requests taking the two locks in opposite orders could wait for each other for ever.
    db->lockKey("mobile:" + mobile);
    checkTaken();  // another request may have taken them meanwhile
    if (!errors.empty())
        throw HttpError::withBody(422, Json{{"message", "validation_failed"}, {"errors", errors}});
    // RETURNING hands back the new id from the insert itself, with no second query.
    Statement insert = db->prepare(
        "INSERT INTO users (email, mobile, first_name, last_name, locale, password_hash, "
        "created_ms) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert.bind(1, email)
        .bind(2, mobile)
        .bind(3, firstName)
        .bind(4, lastName)
        .bind(5, locale)
        .bind(6, hash)
        .bind(7, nowMs());
    insert.step();
    const std::int64_t userId = insert.integer(0);
    // The id has been read; the reset ends the insert before other statements and the commit
    // follow.
    insert.reset();
    // Stored in the transaction that creates the account, so there is never a committed account
    // without its first code.
    const std::string code = storeCode(context, *db, userId, kVerifyPurpose);
    tx.commit();
    context.outbox.sendCode(email, std::string(kVerifyPurpose), code);
    // The reply carries no token: a session is issued once a code has proved the address, by
    // verifyEmail or resetPassword.
    sendJson(res, 201, Json{{"email", email}, {"verification_sent", true}});
}

void verifyEmail(ServerContext& context, const Request& req, Response& res) {
    const Json body = jsonBody(req);
    const std::string email = emailField(body);
    const std::string code = requiredSecret(body, "code");

    // Wrong codes count against the code and the account's wrong
    // verification codes only.
    auto db = context.db.connect();
    Transaction tx(*db, Transaction::Mode::Write);
    const auto user = findByEmail(*db, email);
    // An unknown address, an account already verified and a wrong code all get the same answer.
    // The tests run from left to right, so consumeCode never sees a missing user, and no code is
    // spent on a verified one.
    if (!user || user->verified || !consumeCode(context, *db, user->id, kVerifyPurpose, code)) {
        tx.commit();
        throw HttpError(422, "invalid_code");
    }
    db->prepare("UPDATE users SET verified = 1 WHERE id = ?").bind(1, user->id).run();
    // The address is proved even though the account is disabled, so the commit keeps that and the
    // refusal only withholds the session.
    if (user->disabled) {
        tx.commit();
        throw disabledError(*user);
    }
    const std::string token = issueToken(*db, user->id);
    const Json reply = authReply(*db, user->id, token);
    tx.commit();
    sendJson(res, 200, reply);
}

void resendCode(ServerContext& context, const Request& req, Response& res) {
    const std::string email = emailField(jsonBody(req));
    auto db = context.db.connect();
    // Counted before the account is looked up, so unknown addresses use up their allowance like
    // known ones.
    requireCodeAllowance(context, *db, email);
    Transaction tx(*db, Transaction::Mode::Write);
    const auto user = findByEmail(*db, email);
    std::optional<std::string> code;
    // Only an account still waiting for verification gets a new code. The reply below is the same
    // in every case and doesn't tell which one it was.
    if (user && !user->verified && !user->disabled)
        code = storeCode(context, *db, user->id, kVerifyPurpose);
    tx.commit();
    if (code) context.outbox.sendCode(email, std::string(kVerifyPurpose), *code);
    sendJson(res, 200, Json{{"sent", true}});
}

// Answers the same whether or not the address has an account.
void forgotPassword(ServerContext& context, const Request& req, Response& res) {
    const std::string email = emailField(jsonBody(req));
    auto db = context.db.connect();
    requireCodeAllowance(context, *db, email);
    Transaction tx(*db, Transaction::Mode::Write);
    const auto user = findByEmail(*db, email);
    std::optional<std::string> code;
    // Unverified accounts may reset too, because a right reset code proves the address and
    // resetPassword marks it verified.
    if (user && !user->disabled) code = storeCode(context, *db, user->id, kResetPurpose);
    tx.commit();
    if (code) context.outbox.sendCode(email, std::string(kResetPurpose), *code);
    sendJson(res, 200, Json{{"sent", true}});
}

void resetPassword(ServerContext& context, const Request& req, Response& res) {
    const Json body = jsonBody(req);
    const std::string email = emailField(body);
    const std::string code = requiredSecret(body, "code");
    const std::string password = requiredSecret(body, "password");
    // Checked before the code is touched: a right code is used up at once, and a password that is
    // too short would otherwise cost the user the code.
    if (const auto problem = newPasswordProblem(password))
        throw HttpError::validation("password", *problem);

    // Wrong codes count against the code and the account's wrong reset
    // codes only. The slow hash waits until the code proved right, so that
    // guesses cost the server nothing of it.
    auto db = context.db.connect();
    // Declared outside the block because it is needed after the first transaction. That one
    // settles the code and commits, so the account's row isn't locked while the slow hash runs.
    std::optional<UserRow> user;
    {
        Transaction tx(*db, Transaction::Mode::Write);
        user = findByEmail(*db, email);
        if (!user || !consumeCode(context, *db, user->id, kResetPurpose, code)) {
            tx.commit();
            throw HttpError(422, "invalid_code");
        }
        tx.commit();
    }
    if (user->disabled) throw disabledError(*user);
    const std::string hash = hashPassword(context, password);
    Transaction tx(*db, Transaction::Mode::Write);
    // No lock was held during the hashing, so the account may have been deleted meanwhile. This
    // checks again and locks the row for the writes below.
    requireUser(*db, user->id);
    // The code proved the address; every session ends with the old
    // password, and the guesses at it no longer count.
    db->prepare("UPDATE users SET password_hash = ?, verified = 1 WHERE id = ?")
        .bind(1, hash)
        .bind(2, user->id)
        .run();
    // Must run before issueToken, or the new session would be deleted along with the old ones.
    db->prepare("DELETE FROM tokens WHERE user_id = ?").bind(1, user->id).run();
    forgetPasswordFailures(*db, email);
    const std::string token = issueToken(*db, user->id);
    const Json reply = authReply(*db, user->id, token);
    tx.commit();
    sendJson(res, 200, reply);
}

void logout(ServerContext& context, const AuthUser& user, Response& res) {
    auto db = context.db.connect();
    // Ends only the session that made the request; the user's other devices stay signed in.
    db->prepare("DELETE FROM tokens WHERE hash = ?").bindBlob(1, user.tokenHash).run();
    sendJson(res, 200, Json{{"signed_out", true}});
}

void showMe(ServerContext& context, const AuthUser& user, Response& res) {
    auto db = context.db.connect();
    sendJson(res, 200, Json{{"user", userJson(*db, user.id)}});
}

// All fields are checked and collected first and written afterwards in one transaction, so an
// invalid field means that nothing changes. Fields missing from the body keep their stored values.
void updateMe(ServerContext& context, const Request& req, const AuthUser& user, Response& res) {
    const Json body = jsonBody(req);
    struct Change {
        // Points at a string literal from the lists below, so it stays valid for as long as the
        // change is held.
        const char *column;
        std::optional<std::string> value;
    };
    std::vector<Change> changes;

    for (const char *field : {"first_name", "last_name"}) {
        if (!body.contains(field)) continue;
        const std::string value = trimmed(requiredText(body, field));
        if (value.empty() || utf8Length(value) > kMaxNameChars)
            throw HttpError::validation(
                field, std::string("The ") + field + " must be 1 to 100 characters.");
        changes.push_back({field, value});
    }
    std::optional<std::string> mobile;
    if (body.contains("mobile")) {
        mobile = trimmed(requiredText(body, "mobile"));
        if (!isValidMobile(*mobile))
            throw HttpError::validation("mobile", "The mobile format is invalid.");
        changes.push_back({"mobile", mobile});
    }
    if (body.contains("locale")) {
        const std::string locale = requiredText(body, "locale");
        if (std::find(kLocales.begin(), kLocales.end(), locale) == kLocales.end())
            throw HttpError::validation("locale", "The selected locale is invalid.");
        changes.push_back({"locale", locale});
    }
    // Optional texts: null or an empty text clears them.
    for (const char *field :
         {"job_title", "bank_holder_name", "bank_name", "bank_card_number", "bank_sheba"}) {
        if (!body.contains(field)) continue;
        std::optional<std::string> value = optionalText(body, field);
        if (value && utf8Length(*value) > kMaxFieldChars)
            throw HttpError::validation(
                field, std::string("The ") + field + " may not be greater than 255 characters.");
        // A text of blanks only becomes NULL. Any other text is stored as it came, including
        // blanks at its ends.
        if (value && trimmed(*value).empty()) value.reset();
        changes.push_back({field, value});
    }

    auto db = context.db.connect();
    Transaction tx(*db, Transaction::Mode::Write);
    if (mobile) {
        // The same key as in registerAccount, so a registration and a profile change can't both
        // find one number free.
        db->lockKey("mobile:" + *mobile);
        // The user's own row is left out, so sending the unchanged number again is no conflict.
        Statement query = db->prepare("SELECT 1 FROM users WHERE mobile = ? AND id <> ?");
        query.bind(1, *mobile).bind(2, user.id);
        if (query.step())
            throw HttpError::validation("mobile", "The mobile has already been taken.");
    }
    for (const Change& change : changes) {
        // Column names come from the fixed list above, never from the request.
        db->prepare(std::string("UPDATE users SET ") + change.column + " = ? WHERE id = ?")
            .bind(1, change.value)
            .bind(2, user.id)
            .run();
    }
    // Read after the updates and before the commit, so the reply shows the new values. If the
    // account is gone, the updates matched no row and userJson throws the 401.
    const Json reply = {{"user", userJson(*db, user.id)}};
    tx.commit();
    sendJson(res, 200, reply);
}

void changePassword(ServerContext& context, const Request& req, const AuthUser& auth,
                    Response& res) {
    const Json body = jsonBody(req);
    const std::string current = passwordField(body, "current_password");
    const std::string password = requiredSecret(body, "password");
    auto db = context.db.connect();
    const UserRow user = findById(*db, auth.id);
    // The current password is proved before the new one is judged, so a wrong one is counted and
    // reported first, whatever the new one looks like.
    checkOwnPassword(context, *db, user, current, "invalid_current_password");
    if (const auto problem = newPasswordProblem(password))
        throw HttpError::validation("password", *problem);
    const std::string hash = hashPassword(context, password);
    Transaction tx(*db, Transaction::Mode::Write);
    // As in resetPassword, the account may have gone while the hash was made; the row stays locked
    // from here to the commit.
    requireUser(*db, user.id);
    db->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
        .bind(1, hash)
        .bind(2, user.id)
        .run();
    // The device that changed it stays signed in; every other session ends,
    // a stolen token with them.
    db->prepare("DELETE FROM tokens WHERE user_id = ? AND hash <> ?")
        .bind(1, user.id)
        .bindBlob(2, auth.tokenHash)
        .run();
    forgetPasswordFailures(*db, user.email);
    tx.commit();
    sendJson(res, 200, Json{{"changed", true}});
}

void setTwoFactor(ServerContext& context, const Request& req, const AuthUser& auth, Response& res) {
    const Json body = jsonBody(req);
    const auto enabled = body.find("enabled");
    // Only a real JSON boolean is accepted: 1 and "true" are refused rather than guessed at, as
    // this switches a protection on or off.
    if (enabled == body.end() || !enabled->is_boolean())
        throw HttpError::validation("enabled", "The enabled field must be true or false.");
    const std::string password = passwordField(body, "password");
    auto db = context.db.connect();
    const UserRow user = findById(*db, auth.id);
    // Needed for turning two-factor on as well as off, so holding a session alone is not enough to
    // change it.
    checkOwnPassword(context, *db, user, password, "invalid_password");
    Transaction tx(*db, Transaction::Mode::Write);
    db->prepare("UPDATE users SET two_factor = ? WHERE id = ?")
        .bind(1, enabled->get<bool>())
        .bind(2, user.id)
        .run();
    const Json reply = {{"user", userJson(*db, user.id)}};
    tx.commit();
    sendJson(res, 200, reply);
}

void deleteMe(ServerContext& context, const Request& req, const AuthUser& auth, Response& res) {
    const std::string password = passwordField(jsonBody(req), "password");
    auto db = context.db.connect();
    const UserRow user = findById(*db, auth.id);
    checkOwnPassword(context, *db, user, password, "invalid_password");
    Transaction tx(*db, Transaction::Mode::Write);
    const std::vector<std::string> files = deleteAccountRows(*db, user.id);
    tx.commit();
    // Files go only after the commit. If the transaction failed with the files already removed,
    // its surviving rows would point at nothing.
    for (const std::string& id : files) context.files.remove(id);
    sendJson(res, 200, Json{{"deleted", true}});
}

// Sessions unused past the limit go now and then, whether or not anybody
// shows their token again.
void sweepIdleTokens(ServerContext& context, Connection& db, std::int64_t now) {
    // Shared by all threads of this process and zero at the start, so the first authenticated
    // request after a start sweeps.
    static std::atomic<std::int64_t> lastSweep{0};
    std::int64_t last = lastSweep.load();
    // When several threads find the hour over, the exchange succeeds for one of them and the
    // others return, so a sweep is done once. The time is set before the delete runs, so a failed
    // sweep is tried again an hour later.
    if (now - last < kUseMarkStepMs || !lastSweep.compare_exchange_strong(last, now)) return;
    try {
        db.prepare("DELETE FROM tokens WHERE used_ms < ?")
            .bind(1, now - context.config.sessionIdleMs)
            .run();
    } catch (const DbError&) {
        // Another process sweeping the same rows; the next sweep catches up.
    }
}

}  // namespace

// Turns the Authorization header into the signed-in user: hash the token, find its session, refuse
// it when idle for too long or when the account is disabled, and move its use mark. No token, an
// unknown one and an expired one give the same 401.
AuthUser authenticate(ServerContext& context, const Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kScheme = "bearer ";
    // The scheme is compared without regard to case, and something has to follow it: "Bearer "
    // alone is as long as the scheme and is refused.
    if (header.size() <= kScheme.size() || lowercase(header.substr(0, kScheme.size())) != kScheme)
        throw HttpError(401, "unauthenticated");
    const std::string token = trimmed(header.substr(kScheme.size()));
    const std::string hash = crypto::sha256(token);

    auto db = context.db.connect();
    Statement query = db->prepare(
        "SELECT u.id, u.disabled, u.disabled_reason, t.used_ms FROM tokens t "
        "JOIN users u ON u.id = t.user_id WHERE t.hash = ?");
    query.bindBlob(1, hash);
    if (!query.step()) throw HttpError(401, "unauthenticated");
    const std::int64_t now = nowMs();
    const std::int64_t used = query.integer(3);
    // The hash travels with the user so that logout and changePassword can tell this session from
    // the user's others.
    const AuthUser user{query.integer(0), hash};
    const bool disabled = query.integer(1) != 0;
    UserRow row;
    row.disabledReason = query.optionalText(2);
    // Everything needed has been copied out, so the select is ended before the deletes and the
    // update below.
    query.reset();
    // May delete this very session, but `used` was read before, so the test below still refuses
    // it. The test is needed in any case: a session can run out between two sweeps.
    sweepIdleTokens(context, *db, now);
    if (now - used > context.config.sessionIdleMs) {
        // Unused for too long: the session is over, as if it never was.
        db->prepare("DELETE FROM tokens WHERE hash = ?").bindBlob(1, hash).run();
        throw HttpError(401, "unauthenticated");
    }
    // Comes after the idle test, so an expired session of a disabled account gets the plain 401
    // and no reason.
    if (disabled) throw disabledError(row);
    // The mark moves at most once an hour, so that a request costs no write.
    if (now - used >= kUseMarkStepMs) {
        // The last condition makes parallel requests agree: the first moves the mark, and the
        // others then match no row. As the mark can lag the real last use by up to an hour,
        // sessionIdleMs has to be well above an hour, or sessions in use would expire.
        db->prepare("UPDATE tokens SET used_ms = ? WHERE hash = ? AND used_ms < ?")
            .bind(1, now)
            .bindBlob(2, hash)
            .bind(3, now - kUseMarkStepMs)
            .run();
    }
    return user;
}

// Checks that the account exists and, with the clause from forUpdate(), locks its row. Call it
// inside a transaction and before the writes that depend on it, as the lock lasts until the
// transaction ends.
void requireUser(Connection& db, std::int64_t userId) {
    Statement query =
        db.prepare(std::string("SELECT 1 FROM users WHERE id = ?").append(db.forUpdate()));
    query.bind(1, userId);
    if (!query.step()) throw HttpError(401, "unauthenticated");
}

// The account as the client sees it; the password hash and the disabled state are left out. The
// indexes follow the SELECT list, so a new column is best added at its end.
Json userJson(Connection& db, std::int64_t userId) {
    Statement query = db.prepare(
        "SELECT id, first_name, last_name, mobile, email, locale, job_title, two_factor, "
        "bank_holder_name, bank_name, bank_card_number, bank_sheba FROM users WHERE id = ?");
    query.bind(1, userId);
    if (!query.step()) throw HttpError(401, "unauthenticated");
    Json user = Json::object();
    user["id"] = query.integer(0);
    user["first_name"] = query.text(1);
    user["last_name"] = query.text(2);
    user["mobile"] = query.text(3);
    user["email"] = query.text(4);
    user["locale"] = query.text(5);
    // Unlike the bank details, an unset job title reaches the client as null and not as an empty
    // text.
    user["job_title"] = query.isNull(6) ? Json(nullptr) : Json(query.text(6));
    user["two_factor_enabled"] = query.integer(7) != 0;
    // The bank details are plain texts to the client: empty when not set.
    user["bank_holder_name"] = query.text(8);
    user["bank_name"] = query.text(9);
    user["bank_card_number"] = query.text(10);
    user["bank_sheba"] = query.text(11);
    return user;
}

// Runs in the caller's transaction and touches no file. It returns the file ids for the caller to
// remove after the commit, and reads them first because the deletes below take the rows that name
// them.
std::vector<std::string> deleteAccountRows(Connection& db, std::int64_t userId) {
    requireUser(db, userId);
    std::vector<std::string> files;
    for (const char *sql : {"SELECT file_id FROM attachments WHERE user_id = ?",
                            "SELECT file_id FROM ticket_attachments WHERE user_id = ?"}) {
        Statement query = db.prepare(sql);
        query.bind(1, userId);
        while (query.step()) files.push_back(query.text(0));
    }
    // Builds the same key as OwnPasswordAttempt, "user:42" for user 42. This table is keyed by
    // text rather than by user id, so it can't join the list below.
    db.prepare("DELETE FROM sign_in_attempts WHERE key = 'user:' || CAST(? AS TEXT)")
        .bind(1, userId)
        .run();
    // The order matters: messages are found through their tickets and must go before them, and the
    // users row goes last, after the rows that refer to it. Each statement has exactly one
    // parameter, the user's id.
    for (const char *sql : {
             "DELETE FROM ticket_attachments WHERE user_id = ?",
             "DELETE FROM ticket_messages WHERE ticket_id IN (SELECT id FROM tickets WHERE user_id "
             "= ?)",
             "DELETE FROM tickets WHERE user_id = ?",
             "DELETE FROM attachments WHERE user_id = ?",
             "DELETE FROM records WHERE user_id = ?",
             "DELETE FROM codes WHERE user_id = ?",
             "DELETE FROM code_failures WHERE user_id = ?",
             "DELETE FROM tokens WHERE user_id = ?",
             "DELETE FROM users WHERE id = ?",
         }) {
        db.prepare(sql).bind(1, userId).run();
    }
    return files;
}

// Binds the handlers to their paths. The lambdas keep a pointer to the router's context, so the
// context has to live as long as the routes do.
void registerAccountRoutes(Router& router) {
    using M = Router::Method;
    ServerContext *c = &router.context();
    // Public routes run without a session and are all POST; their handlers share one signature, so
    // a plain function pointer is enough.
    auto pub = [&](const char *path, void (*fn)(ServerContext&, const Request&, Response&)) {
        router.publicRoute(M::Post, path,
                           [c, fn](const Request& req, Response& res) { fn(*c, req, res); });
    };
    pub("auth/login", login);
    pub("auth/login/verify", loginVerify);
    pub("auth/register", registerAccount);
    pub("auth/verify", verifyEmail);
    pub("auth/resend", resendCode);
    pub("auth/forgot", forgotPassword);
    pub("auth/reset", resetPassword);

    // The handlers from here on receive the signed-in user as an argument and take the account's
    // id from it, never from the body.
    router.userRoute(M::Post, "auth/logout",
                     [c](const Request&, Response& res, const AuthUser& u) { logout(*c, u, res); });
    router.userRoute(M::Get, "me",
                     [c](const Request&, Response& res, const AuthUser& u) { showMe(*c, u, res); });
    router.userRoute(M::Put, "me", [c](const Request& req, Response& res, const AuthUser& u) {
        updateMe(*c, req, u, res);
    });
    // Deleting needs the variant with a body, because deleteMe reads the password from it.
    router.userRoute(
        M::DeleteWithBody, "me",
        [c](const Request& req, Response& res, const AuthUser& u) { deleteMe(*c, req, u, res); });
    router.userRoute(M::Post, "me/password",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         changePassword(*c, req, u, res);
                     });
    router.userRoute(M::Post, "me/two-factor",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         setTwoFactor(*c, req, u, res);
                     });
}
