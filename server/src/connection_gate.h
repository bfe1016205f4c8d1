#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one connection may cost before it reaches a worker.
struct GateLimits {
    std::chrono::milliseconds headerTime{5000};  // from accept or first byte to the blank line
    std::chrono::milliseconds idleTime{5000};    // keep-alive wait for the next request
    std::size_t maxHeaderBytes = 16 * 1024;      // request line and headers together
    int maxHeaderLines = 100;
    int maxConnectionsPerIp = 8;  // 0: no cap (behind a proxy every peer is the proxy)
    std::size_t keepAliveRequests = 1000;
    int threads = 32;
};

// httplib's server gives every connection a worker from accept to close, so a
// client that sends its headers slowly, or nothing, holds one for as long as
// it likes. Here one thread waits for every connection's next request head,
// under a deadline and a size cap, and only a complete head goes to a worker.
// Between requests of a kept-alive connection the socket comes back here.
class GatedServer : public httplib::Server {
  public:
    explicit GatedServer(GateLimits limits);
    ~GatedServer() override;

    // A reply may ask for its connection to close (a refused body that was
    // not read, for one); the worker running it honours this afterwards.
    static void closeAfterReply();

  private:
    struct Connection;
    bool process_and_close_socket(socket_t sock) override;

    void admit(int fd);
    void waitLoop();
    // True when `conn` left the waiting set (dispatched or closed).
    bool examine(std::unique_ptr<Connection>& conn);
    void serve(std::unique_ptr<Connection> conn);
    void close(std::unique_ptr<Connection> conn);
    void wake();

    GateLimits m_limits;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_returned;  // from workers and accept
    std::map<std::string, int> m_perIp;
    int m_wakeFd = -1;
    bool m_stopping = false;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::thread m_waiter;
};
