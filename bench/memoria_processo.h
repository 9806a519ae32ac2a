// The resident memory of this process as /proc/self/status tells it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// A line of /proc/self/status in kB ("VmRSS": resident now; "VmHWM": the peak so far; "RssAnon", "RssFile"); 0
// when it cannot be read.
inline long memoriaKb(const char *chave)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    const std::size_t n = std::strlen(chave);
    char linha[256];
    long kb = 0;
    while (std::fgets(linha, sizeof linha, f))
        if (std::strncmp(linha, chave, n) == 0 && linha[n] == ':') {
            kb = std::strtol(linha + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

// The peak resident memory of this process in kB. Taken from VmHWM, not from getrusage's ru_maxrss: that one also
// counts what the parent held when it started this process.
inline long picoMemoriaKb()
{
    return memoriaKb("VmHWM");
}

} // namespace bench
