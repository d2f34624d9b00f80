// SPDX-License-Identifier: MIT
// FileReplacer.cpp: replaces that fill the file the last replace took away (pwrite, ftruncate,
// renameat2 with RENAME_EXCHANGE), and a new temporary file when there is none to fill.
#include "Platform/FileReplacer.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

mode_t modeOf(std::filesystem::perms perms) { return static_cast<mode_t>(perms) & 07777; }

bool writeAllAt(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    off_t offset = 0;
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, data, left, offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        offset += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A file this program may fill again: a regular file of this user's with one name only (a file
// with a second name would change under that name too).
bool ownSingleFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

}  // namespace

FileReplacer::Descriptor& FileReplacer::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileReplacer::Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileReplacer::Descriptor::release() { return std::exchange(fd_, -1); }

FileReplacer::~FileReplacer() {
    for (const auto& [path, kept] : kept_) ::unlink(kept.spareName.c_str());
}

bool FileReplacer::write(const std::filesystem::path& path, std::string_view contents, std::filesystem::perms mode) {
    if (path.filename().empty()) return false;
    if (const auto found = kept_.find(path); found != kept_.end()) {
        if (writeKept(path, found->second, contents, mode)) return true;
        forget(path);
    }
    return writeFresh(path, contents, mode);
}

bool FileReplacer::writeKept(const std::filesystem::path& path, Kept& kept, std::string_view contents,
                             std::filesystem::perms mode) {
    // The file at the path is still the one written last, and the kept one still ours alone:
    // nobody replaced, moved or removed either since the last write.
    struct stat spare {};
    struct stat live {};
    struct stat standing {};
    if (::fstat(kept.spare.get(), &spare) != 0 || !ownSingleFile(spare)) return false;
    if (::fstat(kept.live.get(), &live) != 0 || ::lstat(path.c_str(), &standing) != 0 ||
        standing.st_ino != live.st_ino || standing.st_dev != live.st_dev)
        return false;
    if (!writeAllAt(kept.spare.get(), contents)) return false;
    if (static_cast<std::uintmax_t>(spare.st_size) > contents.size() &&
        ::ftruncate(kept.spare.get(), static_cast<off_t>(contents.size())) != 0)
        return false;
    if ((spare.st_mode & 07777) != modeOf(mode) && ::fchmod(kept.spare.get(), modeOf(mode)) != 0) return false;
    if (::renameat2(AT_FDCWD, kept.spareName.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return false;
    // The file just filled stands at the path; the one it replaced waits for the next write.
    std::swap(kept.spare, kept.live);
    return true;
}

bool FileReplacer::writeFresh(const std::filesystem::path& path, std::string_view contents,
                              std::filesystem::perms mode) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Created 0600 and exclusively, and not handed to the programs this one starts.
    Descriptor written(::mkostemp(name.data(), O_CLOEXEC));
    if (written.get() < 0) return false;
    if (!writeAllAt(written.get(), contents) || ::fchmod(written.get(), modeOf(mode)) != 0) {
        ::unlink(name.data());
        return false;
    }
    // A folder at the path is left to rename, which refuses it.
    struct stat standing {};
    const bool replacing = ::lstat(path.c_str(), &standing) == 0 && !S_ISDIR(standing.st_mode);
    if (replacing && ::renameat2(AT_FDCWD, name.data(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        // The replaced file is under the temporary name now: kept for the next write when it
        // may be filled again (opened without following a link, and checked to be the file
        // that stood there), else removed.
        if (ownSingleFile(standing)) {
            Descriptor old(::open(name.data(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat opened {};
            if (old.get() >= 0 && ::fstat(old.get(), &opened) == 0 && opened.st_ino == standing.st_ino &&
                opened.st_dev == standing.st_dev && ownSingleFile(opened)) {
                kept_[path] = Kept{std::string(name.data()), std::move(old), std::move(written)};
                return true;
            }
        }
        ::unlink(name.data());
        return true;
    }
    // No file there yet, or a file system that cannot exchange: nothing is kept.
    if (::rename(name.data(), path.c_str()) == 0) return true;
    ::unlink(name.data());
    return false;
}

void FileReplacer::forget(const std::filesystem::path& path) {
    const auto found = kept_.find(path);
    if (found == kept_.end()) return;
    ::unlink(found->second.spareName.c_str());
    kept_.erase(found);
}

}  // namespace platform
