/*
 * Replaces a file as a whole or reports why it could not. writeWholeFile() writes a temporary file
 * beside the target and renames it over, so a reader finds the old contents or the new; devices
 * and pipes are written directly. It returns an empty string on success. discardPartialFile()
 * cleans up after a writer that failed midway.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace cc {

namespace {

namespace fs = std::filesystem;

std::string reason(int err) {
    return std::strerror(err);
}

// Writes everything to `fd` and closes it; "" or the reason.
std::string writeAndClose(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk rather than
            // retried for ever.
            int err = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return reason(err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return reason(errno);
    return "";
}

// The same directory keeps the file on the target's file system, as rename() needs; the process id
// and counter keep concurrent writers apart.
std::string tempNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    std::string target = path;
    struct stat st {};
    // rename() would replace a link itself, so the file it points to becomes the target.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        fs::path resolved = fs::weakly_canonical(fs::absolute(path), ec);
        if (!ec) target = resolved.string();
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return "it is a directory";
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return reason(errno);
        return writeAndClose(fd, bytes);
    }
    const std::string temp = tempNameBeside(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return reason(errno);
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);  // keep the old file's permissions
    std::string why = writeAndClose(fd, bytes);
    if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0) why = reason(errno);
    if (!why.empty()) ::unlink(temp.c_str());
    return why;
}

// A link is kept and its regular file emptied; other kinds, such as /dev/null, are left alone.
void discardPartialFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
        ::unlink(path.c_str());
    } else if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        (void)::truncate(path.c_str(), 0);
    }
}

}  // namespace cc
