#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Chat links for a stored phone number (the client sheet, the receivables).
// Numbers are typed in every form: +, 00, an Iranian national 0, blanks,
// hyphens, Persian digits; the links carry international digits only.
class Messaging {
  public:
    // International digits without "+" or "00" (an 11-digit national number
    // starting with 0 becomes 98...), or none when fewer than 8 digits remain.
    [[nodiscard]] static std::optional<QString> internationalDigits(const QString& phone);
    [[nodiscard]] static bool canMessage(const QString& phone);
    // https://wa.me/<digits>, with ?text=<message> when a message is given.
    [[nodiscard]] static std::optional<QUrl> whatsapp(const QString& phone,
                                                      const QString& text = {});
    // https://t.me/+<digits>; the link cannot carry a message.
    [[nodiscard]] static std::optional<QUrl> telegram(const QString& phone);

    // Open the chat in its app and answer the key of the toast the view shows:
    // "clients.contact_failed" for a number without a link or a link the
    // system will not open, empty when the link was handed to the system.
    [[nodiscard]] static QString openWhatsapp(const QString& phone, const QString& text = {});
    // Telegram links take no text, so a message goes to the clipboard first
    // ("clients.message_copied" when the chat then opens).
    [[nodiscard]] static QString openTelegram(const QString& phone, const QString& text = {});

    static inline const QString kWhatsappHost = QStringLiteral("wa.me");
    static inline const QString kTelegramHost = QStringLiteral("t.me");
};
