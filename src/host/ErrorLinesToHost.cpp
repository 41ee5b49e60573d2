#include "host/ErrorLinesToHost.h"

#include "host/HostMessages.h"

ErrorLinesToHost::ErrorLinesToHost(Send send, Clock clock)
    : send(std::move(send)), clock(std::move(clock)), rate(kBurst, kPeriod, this->clock()) {}

void ErrorLinesToHost::Forward(const std::string& line) {
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!rate.Take(clock())) return;
    }
    send(BuildLogMessage(line));
}
