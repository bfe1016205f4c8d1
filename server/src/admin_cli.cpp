/*
 * Runs one staff command against the database and turns the outcome into an exit code. The words
 * left over from the command line are split into positionals and an optional reason and checked
 * for UTF-8; only then is the database opened and the command chosen by the first positional.
 * Malformed input leaves as std::invalid_argument, while a well-formed command that matches no
 * account or ticket prints to stderr and returns 1. set-meta differs in its input: it takes its
 * values from the config that the general option parser has already filled.
 */
#include "admin_cli.h"

#include "app_meta.h"
#include "database.h"
#include "http_util.h"
#include "sqlite_copy.h"
#include "tickets.h"

#include <algorithm>
#include <iostream>

namespace {

struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> reason;
};

Arguments splitArguments(const std::vector<std::string>& rest) {
    Arguments out;
    // Counting starts at 1 to skip the word "admin": from {"admin", "disable-user", "EMAIL"} the
    // positionals are {"disable-user", "EMAIL"}. An empty list gives no positionals, which
    // runAdmin refuses.
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        if (arg == "--reason") {
            if (i + 1 >= rest.size()) throw std::invalid_argument("--reason needs a value");
            // The increment consumes the value, so it is not read again as a positional. A
            // repeated --reason keeps the last one.
            out.reason = rest[++i];
        } else if (arg.rfind("--reason=", 0) == 0) {
            // "--reason=" is 9 characters long, so "--reason=spam" yields "spam". With nothing
            // after the sign the reason is present but empty.
            out.reason = arg.substr(9);
        } else if (arg.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + arg);
        } else {
            out.positional.push_back(arg);
        }
    }
    return out;
}

// `count` leaves out the command name, which is positional 0: a count of 2 demands exactly three
// positionals. Extra words are refused too, so an unquoted reply text fails instead of being cut
// to its first word.
void need(const Arguments& args, std::size_t count, const char *form) {
    if (args.positional.size() != count + 1)
        throw std::invalid_argument(std::string("usage: korvalt-server admin ") + form);
}

int setDisabled(Connection& db, const std::string& email, bool disabled,
                const std::optional<std::string>& reason) {
    // Enabling also writes NULL over the stored reason, so an old one does not outlive the block.
    db.prepare("UPDATE users SET disabled = ?, disabled_reason = ? WHERE email = ?")
        .bind(1, disabled)
        .bind(2, disabled ? reason : std::nullopt)
        .bind(3, lowercase(trimmed(email)))
        .run();
    // The count covers rows the WHERE matched, changed or not, so disabling an account twice still
    // succeeds and zero means the e-mail is unknown.
    if (db.changes() == 0) {
        std::cerr << "korvalt-server: no account with the e-mail " << email << std::endl;
        return 1;
    }
    std::cout << (disabled ? "disabled " : "enabled ") << email << std::endl;
    return 0;
}

int listTickets(Connection& db, const std::optional<std::string>& email) {
    // A NULL filter makes the first condition true for every row and lists all tickets. The cast
    // gives the placeholder a type, which PostgreSQL cannot infer from a bare IS NULL test. The
    // same value is bound twice because each ? is its own parameter.
    Statement query = db.prepare(
        "SELECT t.id, t.status, u.email, t.subject FROM tickets t JOIN users u ON u.id = "
        "t.user_id WHERE CAST(? AS TEXT) IS NULL OR u.email = ? ORDER BY t.last_message_ms DESC, "
        "t.id DESC");
    const std::optional<std::string> filter =
        email ? std::optional(lowercase(trimmed(*email))) : std::nullopt;
    query.bind(1, filter).bind(2, filter);
    while (query.step())
        std::cout << query.integer(0) << '\t' << query.text(1) << '\t' << query.text(2) << '\t'
                  << query.text(3) << '\n';
    std::cout.flush();
    return 0;
}

int replyTicket(Connection& db, const std::string& idText, const std::string& text) {
    std::int64_t id = 0;
    try {
        std::size_t used = 0;
        id = std::stoll(idText, &used);
        // std::stoll stops at the first non-digit: "12abc" parses as 12 with `used` at 2 of 5
        // characters. The throw lands in the catch below, so this case gets the same message as
        // text without a number or one out of range.
        if (used != idText.size()) throw std::invalid_argument("");
    } catch (const std::exception&) {
        throw std::invalid_argument("the ticket id must be a number, not \"" + idText + "\"");
    }
    const std::string body = trimmed(text);
    if (body.empty() || utf8Length(body) > kMaxTicketBodyChars || !isStorableText(body))
        throw std::invalid_argument("the reply must be 1 to 5000 characters of text");
    if (!addStaffReply(db, id, body)) {
        std::cerr << "korvalt-server: no ticket " << id << std::endl;
        return 1;
    }
    std::cout << "answered ticket " << id << std::endl;
    return 0;
}

int setMeta(Connection& db, const ParsedCommandLine& commandLine) {
    const Config& c = commandLine.config;
    // Each entry pairs the flag as typed with its database key and its value from the config. The
    // keys must match those appMeta looks up, or a stored value would have no effect.
    const std::vector<std::pair<const char *, std::pair<const char *, std::string>>> flags = {
        {"--latest-version", {"latest_version", c.latestVersion}},
        {"--force-update", {"force_update", c.forceUpdate ? "true" : "false"}},
        {"--update-message", {"update_message", c.updateMessage}},
        {"--link-macos", {"link_macos", c.linkMacos}},
        {"--link-linux", {"link_linux", c.linkLinux}},
        {"--link-web", {"link_web", c.linkWeb}},
    };
    // One transaction spans all flags, and commit comes last: an error at a later flag leaves
    // before the earlier ones are committed.
    Transaction tx(db, Transaction::Mode::Write);
    int stored = 0;
    for (const auto& [flag, entry] : flags) {
        // Only flags typed on the command line are in `given`. Values from the environment or
        // defaults sit in the config as well, but must not be stored as if staff had set them.
        if (std::find(commandLine.given.begin(), commandLine.given.end(), flag) !=
            commandLine.given.end()) {
            // These values never pass through the positionals, so runAdmin's UTF-8 check has not
            // seen them.
            if (!isStorableText(entry.second))
                throw std::invalid_argument(std::string(flag) + " must be UTF-8 text");
            storeMeta(db, entry.first, entry.second);
            ++stored;
        }
    }
    if (stored == 0)
        throw std::invalid_argument(
            "set-meta needs at least one of --latest-version, --force-update, "
            "--update-message, --link-macos, --link-linux, --link-web");
    // Read through the same connection, so the output already shows the uncommitted values merged
    // with the configured ones.
    std::cout << appMeta(db, c).dump(2) << std::endl;
    tx.commit();
    return 0;
}

}  // namespace

int runAdmin(const ParsedCommandLine& commandLine) {
    const Arguments args = splitArguments(commandLine.rest);
    if (args.positional.empty()) throw std::invalid_argument("admin needs a command; see --help");
    const std::string& command = args.positional[0];
    // The database keeps texts only as UTF-8; a terminal in another encoding
    // gets told rather than a stored name that no longer matches.
    for (const std::string& arg : args.positional) {
        if (!isStorableText(arg)) throw std::invalid_argument("\"" + arg + "\" is not UTF-8 text");
    }
    if (args.reason && !isStorableText(*args.reason))
        throw std::invalid_argument("the --reason is not UTF-8 text");
    Database database(databaseLocation(commandLine.config));
    // Declared after `database`, so the connection is released first on every way out.
    auto db = database.connect();

    if (command == "disable-user") {
        need(args, 1, "disable-user EMAIL [--reason TEXT]");
        return setDisabled(*db, args.positional[1], true, args.reason);
    }
    if (command == "enable-user") {
        need(args, 1, "enable-user EMAIL");
        return setDisabled(*db, args.positional[1], false, std::nullopt);
    }
    if (command == "list-tickets") {
        if (args.positional.size() > 2)
            throw std::invalid_argument("usage: korvalt-server admin list-tickets [EMAIL]");
        return listTickets(
            *db, args.positional.size() == 2 ? std::optional(args.positional[1]) : std::nullopt);
    }
    if (command == "reply-ticket") {
        need(args, 2, "reply-ticket TICKET_ID TEXT");
        return replyTicket(*db, args.positional[1], args.positional[2]);
    }
    if (command == "copy-from-sqlite") {
        need(args, 1, "copy-from-sqlite SQLITE_DATA_DIR");
        if (!database.isPostgres())
            throw std::invalid_argument("copy-from-sqlite needs --database postgresql://...");
        copyFromSqlite(*db, args.positional[1], commandLine.config.dataDir);
        return 0;
    }
    if (command == "set-meta") {
        need(args, 0, "set-meta [--latest-version V] [--force-update BOOL] ...");
        return setMeta(*db, commandLine);
    }
    throw std::invalid_argument("unknown admin command \"" + command + "\"; see --help");
}
