// tavrel-slowfs: serves a folder read-only at a mount point, as a file server that answers
// late or not at all. Tests use it to show that the player never waits on the file system
// in its window's thread.
//
// Usage: tavrel-slowfs [--delay-ms N] [--no-entry-kinds] SOURCE MOUNTPOINT [FUSE option ...]
//
// With --no-entry-kinds, listings leave every entry's kind unknown (DT_UNKNOWN), as sshfs's
// listings from its cache do: a reader must stat an entry to learn whether it is a folder.
//
// Runs in the foreground. Commands arrive on standard input, one a line, and each is
// answered with one line on standard output once it holds:
//   delay N   every call from now on (and those waiting) answers N ms after it arrived
//   jitter N  and up to N ms later than that, at random, so that calls made one after
//             the other are answered in a shuffled order
//   stop      every call waits until "release", as on a server that stopped answering
//   release   the waiting calls proceed
//   held      answers the number of calls waiting right now
//   held K    the same for the calls of the kind K alone (a call's name: getattr, open,
//             read, opendir, readdir, ...)
//   most K    the most calls of the kind K (or "all") that have waited at once since the
//             mount or the last "forget": how many a client has in flight side by side
//   forget    starts those counts afresh
// "mounted" is printed once the kernel speaks to the file system. When standard input
// ends, the file system releases its calls and unmounts.

#define FUSE_USE_VERSION 35

#include <fuse3/fuse.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The delay and the stop switch, shared by the file system's worker threads and the
// thread that reads commands, and the count of the calls that wait, by kind.
class Gate
{
public:
    explicit Gate(std::chrono::milliseconds delay) : m_delay(delay) {}

    // Returns when a call of the kind `kind` that arrived now may be answered.
    void pass(const char *kind)
    {
        const Clock::time_point arrived = Clock::now();
        std::unique_lock lock(m_mutex);
        const std::chrono::milliseconds late{std::uniform_int_distribution<long>(0, m_jitter.count())(m_random)};
        for (const char *counted : {kind, "all"})
            m_calls[counted].arrived();
        while (m_stopped || Clock::now() < arrived + m_delay + late) {
            if (m_stopped)
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, arrived + m_delay + late);
        }
        for (const char *counted : {kind, "all"})
            --m_calls[counted].waiting;
    }

    void setDelay(std::chrono::milliseconds delay) { change([&] { m_delay = delay; }); }
    void setJitter(std::chrono::milliseconds jitter) { change([&] { m_jitter = jitter; }); }
    void setStopped(bool stopped) { change([&] { m_stopped = stopped; }); }

    int held(const std::string &kind)
    {
        std::lock_guard lock(m_mutex);
        return m_calls[kind].waiting;
    }
    int most(const std::string &kind)
    {
        std::lock_guard lock(m_mutex);
        return m_calls[kind].most;
    }
    void forget()
    {
        std::lock_guard lock(m_mutex);
        for (auto &[kind, calls] : m_calls)
            calls.most = calls.waiting;
    }

private:
    struct Calls
    {
        int waiting = 0;
        int most = 0;
        void arrived() { most = std::max(most, ++waiting); }
    };

    template<typename Change>
    void change(Change &&apply)
    {
        {
            std::lock_guard lock(m_mutex);
            apply();
        }
        // Every waiting call decides anew: a release or a shorter delay frees them all.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_jitter{0};
    std::minstd_rand m_random{std::random_device{}()};
    bool m_stopped = false;
    std::map<std::string, Calls> m_calls;
};

void obey(std::stop_token stop, Gate &gate);

struct Served
{
    std::string source;
    Gate gate;
    bool entryKinds = true;
    // Started once mounted, so that an early end of standard input never cuts the mount short.
    std::jthread commands;
};

Served &served()
{
    return *static_cast<Served *>(fuse_get_context()->private_data);
}

// The path in the source folder of a path in the mount, once the call of the kind `kind`
// may proceed.
std::string passed(const char *kind, const char *path)
{
    Served &s = served();
    s.gate.pass(kind);
    return s.source + path;
}

int failure()
{
    return -errno;
}

void *init(fuse_conn_info *, fuse_config *config)
{
    // The source's inode numbers and nothing cached in the kernel: every stat reaches the
    // server, as the program's checks of a file's identity would on a slow share.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    Served &s = served();
    s.commands = std::jthread(obey, std::ref(s.gate));
    std::puts("mounted");
    std::fflush(stdout);
    return &s;
}

int getattr(const char *path, struct stat *st, fuse_file_info *)
{
    return lstat(passed("getattr", path).c_str(), st) == 0 ? 0 : failure();
}

int access(const char *path, int mask)
{
    return ::access(passed("access", path).c_str(), mask) == 0 ? 0 : failure();
}

int readlink(const char *path, char *target, size_t size)
{
    const ssize_t length = ::readlink(passed("readlink", path).c_str(), target, size - 1);
    if (length < 0)
        return failure();
    target[length] = '\0';
    return 0;
}

int opendir(const char *path, fuse_file_info *file)
{
    DIR *dir = ::opendir(passed("opendir", path).c_str());
    if (!dir)
        return failure();
    file->fh = reinterpret_cast<uintptr_t>(dir);
    return 0;
}

int readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *file, fuse_readdir_flags)
{
    Served &s = served();
    s.gate.pass("readdir");
    DIR *dir = reinterpret_cast<DIR *>(file->fh);
    rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = s.entryKinds ? DTTOIF(entry->d_type) : 0;
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags()) != 0)
            break;
    }
    return 0;
}

int releasedir(const char *, fuse_file_info *file)
{
    served().gate.pass("releasedir");
    closedir(reinterpret_cast<DIR *>(file->fh));
    return 0;
}

int open(const char *path, fuse_file_info *file)
{
    const int fd = ::open(passed("open", path).c_str(), file->flags);
    if (fd < 0)
        return failure();
    file->fh = fd;
    return 0;
}

int read(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *file)
{
    served().gate.pass("read");
    const ssize_t length = pread(int(file->fh), buffer, size, offset);
    return length >= 0 ? int(length) : failure();
}

int release(const char *, fuse_file_info *file)
{
    served().gate.pass("release");
    close(int(file->fh));
    return 0;
}

int statfs(const char *path, struct statvfs *st)
{
    return statvfs(passed("statfs", path).c_str(), st) == 0 ? 0 : failure();
}

fuse_operations operations()
{
    fuse_operations ops {};
    ops.init = init;
    ops.getattr = getattr;
    ops.access = access;
    ops.readlink = readlink;
    ops.opendir = opendir;
    ops.readdir = readdir;
    ops.releasedir = releasedir;
    ops.open = open;
    ops.read = read;
    ops.release = release;
    ops.statfs = statfs;
    return ops;
}

std::string answer(Gate &gate, const std::string &command)
{
    if (command == "stop" || command == "release") {
        gate.setStopped(command == "stop");
        return "ok";
    }
    if (command == "held")
        return std::to_string(gate.held("all"));
    if (command == "forget") {
        gate.forget();
        return "ok";
    }
    for (const char *count : {"held ", "most "}) {
        if (command.rfind(count, 0) == 0) {
            const std::string kind = command.substr(std::strlen(count));
            return std::to_string(count[0] == 'h' ? gate.held(kind) : gate.most(kind));
        }
    }
    for (const char *setting : {"delay ", "jitter "}) {
        const size_t length = std::strlen(setting);
        if (command.rfind(setting, 0) != 0)
            continue;
        char *end = nullptr;
        const long ms = std::strtol(command.c_str() + length, &end, 10);
        if (*end != '\0' || ms < 0)
            break;
        if (setting[0] == 'd')
            gate.setDelay(std::chrono::milliseconds(ms));
        else
            gate.setJitter(std::chrono::milliseconds(ms));
        return "ok";
    }
    return "error: unknown command: " + command;
}

// Reads commands until standard input ends or the file system is gone. Looks up now and
// then, so that the program can end without standard input ending.
void obey(std::stop_token stop, Gate &gate)
{
    // Signals go to the thread that runs the file system's loop, which they end.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::string pending;
    while (!stop.stop_requested()) {
        pollfd input {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 200) <= 0)
            continue;
        char chunk[256];
        const ssize_t length = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (length <= 0)
            break;
        pending.append(chunk, size_t(length));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::printf("%s\n", answer(gate, pending.substr(0, end)).c_str());
            std::fflush(stdout);
        }
    }
    if (stop.stop_requested())
        return;
    // Whoever started the file system is gone: nothing may stay waiting, nor mounted.
    gate.setStopped(false);
    gate.setDelay({});
    kill(getpid(), SIGTERM);
}

}

int main(int argc, char *argv[])
{
    long delay = 0;
    bool entryKinds = true;
    std::vector<std::string> positional;
    std::vector<char *> options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc)
            delay = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--no-entry-kinds") == 0)
            entryKinds = false;
        else if (positional.size() < 2 && argv[i][0] != '-')
            positional.emplace_back(argv[i]);
        else
            options.push_back(argv[i]);
    }
    if (positional.size() != 2 || delay < 0) {
        std::fprintf(stderr, "Usage: %s [--delay-ms N] [--no-entry-kinds] SOURCE MOUNTPOINT [FUSE option ...]\n", argv[0]);
        return 2;
    }
    char *source = realpath(positional[0].c_str(), nullptr);
    if (!source) {
        std::perror(positional[0].c_str());
        return 1;
    }
    Served served {source, Gate(std::chrono::milliseconds(delay)), entryKinds, {}};
    std::free(source);

    // A killed process leaves no mount behind (auto_unmount); enough threads that calls
    // held by "stop" never keep others from arriving (libfuse 3.14 also warns unless the
    // idle threads are given).
    char foreground[] = "-f", o[] = "-o";
    char common[] = "ro,default_permissions,auto_unmount,fsname=tavrel-slowfs,subtype=tavrel-slowfs,max_threads=64,max_idle_threads=64";
    std::vector<char *> fuseArguments {argv[0], positional[1].data(), foreground, o, common};
    fuseArguments.insert(fuseArguments.end(), options.begin(), options.end());

    const fuse_operations ops = operations();
    return fuse_main(int(fuseArguments.size()), fuseArguments.data(), &ops, &served);
}
