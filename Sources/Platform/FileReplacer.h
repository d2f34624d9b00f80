// SPDX-License-Identifier: MIT
// FileReplacer.h: atomic replaces of files rewritten again and again, without a new file each
// time. writeFileAtomically creates a temporary file, fills it, exchanges it with the file at
// the path and removes the old one: creating and removing a file is most of a replace's time on
// ext4. A replacer instead keeps the file a write replaced, under its temporary name and open,
// and fills that one on the next write of the same path; the file at the path is never the one
// being written, so a reader still sees the old file or the new one, also when this program is
// killed. Nothing waits for the disk (Durability::atomicOnly). One thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "Platform/Files.h"

namespace platform {

class FileReplacer {
public:
    FileReplacer() = default;
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;
    // Removes the files it keeps. A kept file a crash leaves behind is one of the temporaries
    // removeStaleTemporaries removes at the next start.
    ~FileReplacer();

    // As writeFileAtomically(path, contents, mode, Durability::atomicOnly). On success the file
    // replaced stays, under a temporary name in the same folder, for the next write of `path`;
    // on failure nothing is kept and no temporary file is left behind.
    bool write(const std::filesystem::path& path, std::string_view contents,
               std::filesystem::perms mode = kPrivateFile);

private:
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd) : fd_(fd) {}
        Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
        Descriptor& operator=(Descriptor&& other) noexcept;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
        int get() const { return fd_; }
        int release();

    private:
        int fd_ = -1;
    };

    // The file at the path, written last, and the one the next write fills, under `spareName`.
    struct Kept {
        std::string spareName;
        Descriptor spare;
        Descriptor live;
    };

    // Fills the kept file and exchanges it with the one at the path; false (and nothing kept)
    // when the kept file is not ours alone any more or the exchange fails.
    bool writeKept(const std::filesystem::path& path, Kept& kept, std::string_view contents,
                   std::filesystem::perms mode);
    // A new temporary file, exchanged with the file at the path; the replaced file is kept when
    // it is a regular file of ours alone, else removed.
    bool writeFresh(const std::filesystem::path& path, std::string_view contents, std::filesystem::perms mode);
    void forget(const std::filesystem::path& path);

    std::map<std::filesystem::path, Kept> kept_;
};

}  // namespace platform
