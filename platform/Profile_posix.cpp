#include "platform/Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/OsPath_posix.h"
#include "platform/ProfileText.h"

// Every call reads the file afresh, so edits by the line's other programs are
// seen at once and a deleted file reads as missing. Nothing is cached.

namespace nimla::platform {

namespace {

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK: a FIFO (or a device) in a profile file's place must not
    // hold the caller in open() until somebody writes to it; it is refused
    // below as not a regular file. Reads of a regular file never block anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// For reading, a file that cannot be read is as good as missing: the caller
// gets its default, as on the stations.
std::optional<ProfileText> LoadForReading(const char* file)
{
    std::string native;
    if (file == nullptr || file[0] == '\0' || !OsPathFromGbk(file, native))
        return std::nullopt;
    std::string bytes;
    if (ReadWholeFile(native, bytes) != ReadResult::Ok)
        return std::nullopt;
    return ProfileText(std::move(bytes));
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The temporary file and the rename both need a directory we may write in.
// The write bits are checked by hand as well: the superuser's access() ignores
// them, and a directory its owner made read-only is meant to stay unchanged.
bool IsWritableDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

// The file the name stands for: a symbolic link is followed, so that the
// rename replaces the file it points to and not the link itself.
std::string TargetOf(const std::string& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(file.c_str(), resolved) != nullptr)
            return resolved;
    }
    return file;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.<pid>.<n>.tmp": the temporary file of a write to <name>.
bool IsTemporaryOf(const std::string& entry, const std::string& base)
{
    const std::string head = "." + base + ".";
    const std::string tail = ".tmp";
    if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
    const std::size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size())
        return false;
    for (std::size_t i = 0; i < middle.size(); ++i)
        if (i != dot && (middle[i] < '0' || middle[i] > '9'))
            return false;
    return true;
}

// Called holding the directory's lock: no write of ours is under way there,
// so a temporary file of this name is what a killed writer left.
void RemoveLeftTemporaries(const std::string& dir, const std::string& base)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (IsTemporaryOf(name, base))
            ::unlinkat(::dirfd(d), name.c_str(), 0);
    }
    ::closedir(d);
}

// The station's programs may edit one file at the same time. Writers of
// this engine take an exclusive lock on the file's directory for the whole
// read-modify-write, so no edit is lost between another writer's read and
// its rename. The directory, not the file: the rename replaces the file's
// inode, and a lock on the old inode would guard nothing. The kernel drops
// the lock of a killed writer.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& dir)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~DirectoryLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_;
};

// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target: a crash at any moment leaves either the old or the new
// file, never a cut one. The old file's permission bits (and, when we may,
// owner) carry over; a new file gets 0666 less the umask, like any new file.
bool ReplaceFile(const std::string& path, const std::string& bytes, const struct stat* old)
{
    static std::atomic<unsigned> counter{0};
    const std::string dir = DirectoryOf(path);
    const std::string base = BaseNameOf(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/." + base + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    if (old != nullptr) {
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0)
            (void)!::fchown(fd, old->st_uid, old->st_gid);
    }
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the directory is flushed.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The station platform refuses to write a read-only file. Here the write bits
// say so; they are checked by hand because the superuser's access() ignores
// them and because the rename would replace the file regardless.
bool MayWrite(const std::string& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & 0222) == 0)
        return false;
    return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                                char* out, std::uint32_t size, const char* file)
{
    if (out == nullptr || size == 0)
        return 0;
    const std::optional<ProfileText> text = LoadForReading(file);
    // Lists never fall back to the default: a missing file or section lists
    // nothing.
    if (section == nullptr)
        return ProfileText::CopyList(text ? text->SectionNames() : std::vector<std::string_view>{}, out,
                                     size);
    if (key == nullptr) {
        std::optional<std::vector<std::string_view>> names;
        if (text)
            names = text->KeyNames(section);
        return ProfileText::CopyList(names ? *names : std::vector<std::string_view>{}, out, size);
    }
    if (text) {
        if (const std::optional<std::string_view> v = text->Value(section, key))
            return ProfileText::CopyValue(*v, out, size);
    }
    const std::string_view d = defaultValue == nullptr ? std::string_view{} : std::string_view(defaultValue);
    return ProfileText::CopyValue(ProfileText::TrimTrailingBlanks(d), out, size);
}

std::uint32_t ReadProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                             const char* file)
{
    const auto fallback = static_cast<std::uint32_t>(defaultValue);
    if (section == nullptr || key == nullptr)
        return fallback;
    const std::optional<ProfileText> text = LoadForReading(file);
    if (!text)
        return fallback;
    const std::optional<std::string_view> v = text->Value(section, key);
    // The station's API reads the value as a string first and takes an empty
    // one for absent: "k=" gives the default, "k=x" gives 0.
    if (!v || v->empty() || (*v)[0] == '\0')
        return fallback;
    return ProfileText::ParseInt(*v);
}

bool StoreProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (section == nullptr || file == nullptr || file[0] == '\0')
        return false;
    if (!ProfileText::CanWrite(section, key, value))
        return false;
    std::string native;
    if (!OsPathFromGbk(file, native))
        return false;
    const std::string path = TargetOf(native);
    const std::string dir = DirectoryOf(path);
    struct stat dst {};
    if (::stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
        return false;
    const DirectoryLock lock(dir);

    std::string bytes;
    struct stat st {};
    bool exists = false;
    switch (ReadWholeFile(path, bytes)) {
    case ReadResult::Ok:
        exists = ::stat(path.c_str(), &st) == 0;
        if (!exists)
            return false;
        break;
    case ReadResult::Missing:
        break;
    case ReadResult::Failed:
        return false;
    }

    ProfileText text(std::move(bytes));
    bool changed = false;
    if (key == nullptr)
        changed = text.DeleteSection(section);
    else if (value == nullptr)
        changed = text.DeleteKey(section, key);
    else
        changed = text.SetValue(section, key, value);
    // Nothing to change (an absent key deleted, a value set to what it is):
    // the file already says what was asked, and no file is created for a
    // deletion.
    if (!changed)
        return true;
    if (!IsWritableDirectory(dir) || (exists && !MayWrite(path, st)))
        return false;
    RemoveLeftTemporaries(dir, BaseNameOf(path));
    return ReplaceFile(path, text.Bytes(), exists ? &st : nullptr);
}

}  // namespace nimla::platform
