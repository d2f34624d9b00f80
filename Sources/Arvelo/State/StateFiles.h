// SPDX-License-Identifier: MIT
// StateFiles.h: the state files: "saved-views.json" in the state directory, and the files of
// one X display's instance, "last-view.json", "restore.json" and "layout-diagnostics.json", in
// that display's folder (the state directory itself where no display is named). Reads decode
// the whole file or give nothing and log which file could not be read and why; writes are
// atomic and report success, and a text a file still holds from the last write is not written
// again. Only the saved layouts wait for the disk: the display's files are rewritten by every
// arrangement. A file that exists but cannot be read is kept aside under a new name before it
// is replaced, so a damaged file never silently takes the user's saved layouts or recovery
// frames with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arvelo/State/RestoreEntry.h"
#include "Arvelo/State/SavedView.h"
#include "Platform/Log.h"

namespace arvelo {

class StateFiles {
public:
    static constexpr const char* kSavedViews = "saved-views.json";
    static constexpr const char* kLastView = "last-view.json";
    static constexpr const char* kRestore = "restore.json";
    static constexpr const char* kDiagnostics = "layout-diagnostics.json";
    static constexpr const char* kDiagnosticsTimestamp = "timestamp";
    // Larger state files are not read: no arranger writes anything near this size.
    static constexpr std::uintmax_t kMaxFileBytes = 32u * 1024u * 1024u;

    // `now` gives the wall time in seconds since 1970; it names files kept aside. Every file
    // in `directory`, or the display's files in `displayDirectory`.
    StateFiles(std::filesystem::path directory, platform::Logger logger, std::function<double()> now);
    StateFiles(std::filesystem::path directory, std::filesystem::path displayDirectory, platform::Logger logger,
               std::function<double()> now);
    // Without a state directory: nothing exists, reads give nothing and writes fail.
    static std::unique_ptr<StateFiles> withoutDirectory(platform::Logger logger);

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& displayDirectory() const { return displayDirectory_; }
    // Where the file of this name goes: the saved layouts in the state directory, the others
    // in the display's folder.
    std::filesystem::path path(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Creates the directory and the display's folder with their parents owner-only; `ownFolder`
    // (the default place, not one the user named) also closes an existing one that is open to
    // others. A display's folder of its own is always this program's. False when that fails.
    bool createDirectory(bool ownFolder = false) const;
    // Whether files can be created in both folders now.
    bool writable() const;
    // Removes the temporary files of this instance's writes that an earlier run left when it was
    // killed in the middle of one; only while no write is under way (at start).
    void removeStaleTemporaries() const;
    // Moves the display's files an earlier version kept in `earlier` into the display's folder,
    // each only when the display has no such file yet (a rename: when instances of several
    // displays start at once, one of them takes each file). Answers the names moved.
    std::vector<std::string> adoptEarlierFiles(const std::filesystem::path& earlier);
    bool hasDirectory() const { return hasDirectory_; }

    std::optional<std::vector<SavedView>> readSavedViews();
    std::optional<SavedView> readLastView();
    std::optional<std::vector<RestoreEntry>> readRestore();

    // A state file read with no side effect at all (no log line, no file kept aside, nothing
    // remembered), so any thread may read one: its decoded value, or why there is none (an
    // empty reason: there is no such file).
    template <class T>
    struct Read {
        std::optional<T> value;
        std::string problem;
    };
    // The recovery file at `file`, read as readRestore() reads it.
    static Read<std::vector<RestoreEntry>> readRestoreAt(const std::filesystem::path& file);

    bool writeSavedViews(const std::vector<SavedView>& views);
    bool writeLastView(const SavedView& view);
    bool writeRestore(const std::vector<RestoreEntry>& entries);
    // Pretty-printed with sorted keys; not read back by the program, so never kept aside. An
    // object that says what the file says already (its "timestamp" aside) is not written again
    // while the file still holds the last text written.
    bool writeDiagnostics(const nlohmann::json& object);
    // How often the diagnostics file was written (not counting writes left out as unchanged).
    std::uint64_t diagnosticsWrites() const { return diagnosticsWrites_; }
    // Whether a diagnostics text was written and the file still holds it.
    bool holdsLastDiagnostics() const;

    // Deletes the file; false when there was nothing to delete or the delete failed.
    bool remove(const std::string& name);

private:
    using Decoder = std::function<void(const nlohmann::json&)>;

    // The parsed document at `file`, or why there is none; no side effect.
    static Read<nlohmann::json> readDocumentAt(const std::filesystem::path& file);
    // The same decoded with `decode`; a StateDecodeError or JSON error is the problem.
    template <class T>
    static Read<T> readAt(const std::filesystem::path& file, const std::function<T(const nlohmann::json&)>& decode);
    // The parsed document, or absent with a log line naming the file and the reason.
    std::optional<nlohmann::json> readDocument(const std::string& name);
    // Decodes with `decode`; a problem is logged as "unreadable".
    template <class T>
    std::optional<T> read(const std::string& name, const std::function<T(const nlohmann::json&)>& decode);
    // Writes the text, unless the file still holds the same text from this object's last write.
    bool write(const std::string& name, const std::string& text, const Decoder& validate);
    // Whether the file exists with this many bytes.
    bool holds(const std::string& name, std::uintmax_t bytes) const;
    // Renames an existing file that does not decode to "<name>.unreadable-<time>[-n]".
    void keepAsideIfUnreadable(const std::string& name, const Decoder& validate);

    std::filesystem::path directory_;
    std::filesystem::path displayDirectory_;
    bool hasDirectory_ = true;
    platform::Logger logger_;
    std::function<double()> now_;
    // Files known to hold a readable document (read or written by us); not checked again.
    std::map<std::string, bool> known_;
    // A file as it stands on disk: which file (a replacement is another), its size and the
    // time it was last changed.
    struct FileStamp {
        std::uint64_t inode = 0;
        std::int64_t bytes = 0;
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    std::optional<FileStamp> fileStamp(const std::string& name) const;
    // The last text written to each file and the file as that write left it.
    struct WrittenText {
        std::string text;
        FileStamp stamp;
    };
    std::map<std::string, WrittenText> lastWritten_;
    // Whether the file is still the one that write left.
    bool stillWritten(const std::string& name, const WrittenText& written) const;
    // What the last diagnostics write that succeeded said (its time stamp aside), and the
    // size of the text it wrote.
    nlohmann::json lastDiagnostics_;  // what the file says, its time stamp aside
    std::uintmax_t lastDiagnosticsBytes_ = 0;
    // The file that write left, kept open: while it still has a name and that size it holds
    // the text, which one fstat tells every beat without walking the path.
    class OpenFile {
    public:
        OpenFile() = default;
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile() { reset(); }
        void reset(int fd = -1);
        int fd() const { return fd_; }

    private:
        int fd_ = -1;
    };
    OpenFile lastDiagnosticsFile_;
    std::uint64_t diagnosticsWrites_ = 0;
};

}  // namespace arvelo
