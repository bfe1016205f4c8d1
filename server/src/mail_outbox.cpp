/*
 * Builds each JSON line before taking the lock, then writes the file and the console under it, so
 * lines from concurrent calls cannot interleave.
 */
#include "mail_outbox.h"

#include "http_util.h"

#include <cstdio>
#include <fstream>
#include <iostream>

MailOutbox::MailOutbox(std::string path) : m_path(std::move(path)) {}

void MailOutbox::sendCode(const std::string& email, const std::string& purpose,
                          const std::string& code) {
    const Json line = {
        {"at", isoUtc(nowMs())}, {"to", email}, {"purpose", purpose}, {"code", code}};
    std::lock_guard lock(m_mutex);
    {
        // Leaving this block closes the stream, which flushes the line before the console echo.
        std::ofstream out(m_path, std::ios::app | std::ios::binary);
        out << line.dump() << '\n';
    }
    std::cout << "mail: to=" << email << " purpose=" << purpose << " code=" << code << std::endl;
}
