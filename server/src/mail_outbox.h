#pragma once

#include <mutex>
#include <string>

// Where e-mails go: no mail server is reachable from here, so each code is
// printed as one line on standard output and appended to outbox.jsonl in the
// data directory ({"at","to","purpose","code"} per line).
class MailOutbox {
  public:
    explicit MailOutbox(std::string path);
    void sendCode(const std::string& email, const std::string& purpose, const std::string& code);

  private:
    std::string m_path;
    std::mutex m_mutex;
};
