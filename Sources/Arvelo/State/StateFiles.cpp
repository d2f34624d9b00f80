// SPDX-License-Identifier: MIT
// StateFiles.cpp: reading, atomically writing, keeping aside and deleting the state files.
#include "Arvelo/State/StateFiles.h"

#include <cmath>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Arvelo/State/StateCoding.h"
#include "Platform/Files.h"

namespace arvelo {

namespace fs = std::filesystem;

namespace {

// Whether two values would be written as the same text: as ==, except that a number that is
// not a number (written as null) says the same as another one.
bool saysTheSame(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return a == b;
    switch (a.type()) {
        case nlohmann::json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case nlohmann::json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!saysTheSame(a[i], b[i])) return false;
            return true;
        }
        case nlohmann::json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto member = a.begin(); member != a.end(); ++member) {
                const auto other = b.find(member.key());
                if (other == b.end() || !saysTheSame(member.value(), *other)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

// Window titles come from other programs and may hold invalid UTF-8: replace, never throw.
std::string compact(const OrderedJSON& value) {
    return value.dump(-1, ' ', false, OrderedJSON::error_handler_t::replace);
}

}  // namespace

StateFiles::StateFiles(fs::path directory, platform::Logger logger, std::function<double()> now)
    : StateFiles(directory, directory, std::move(logger), std::move(now)) {}

StateFiles::StateFiles(fs::path directory, fs::path displayDirectory, platform::Logger logger,
                       std::function<double()> now)
    : directory_(std::move(directory)),
      displayDirectory_(std::move(displayDirectory)),
      logger_(std::move(logger)),
      now_(std::move(now)) {}

fs::path StateFiles::path(const std::string& name) const {
    return (name == kSavedViews ? directory_ : displayDirectory_) / name;
}

std::unique_ptr<StateFiles> StateFiles::withoutDirectory(platform::Logger logger) {
    auto files = std::make_unique<StateFiles>(fs::path(), std::move(logger), nullptr);
    files->hasDirectory_ = false;
    return files;
}

bool StateFiles::exists(const std::string& name) const {
    std::error_code error;
    return hasDirectory_ && fs::exists(fs::symlink_status(path(name), error));
}

bool StateFiles::createDirectory(bool ownFolder) const {
    if (!hasDirectory_) return false;
    // An empty directory is the working directory, which exists.
    const bool made = directory_.empty() || platform::createPrivateFolder(directory_, ownFolder);
    if (displayDirectory_ == directory_) return made;
    return made && (displayDirectory_.empty() || platform::createPrivateFolder(displayDirectory_, true));
}

void StateFiles::removeStaleTemporaries() const {
    if (!hasDirectory_) return;
    const auto removeIn = [&](const fs::path& folder, const std::vector<std::string>& names) {
        if (folder.empty()) return;
        const std::size_t removed = platform::removeStaleTemporaries(folder, names);
        if (removed > 0)
            logger_.info("Removed " + std::to_string(removed) + " temporary files an interrupted write left in " +
                         folder.string());
    };
    if (displayDirectory_ == directory_) {
        removeIn(directory_, {kSavedViews, kLastView, kRestore, kDiagnostics});
        return;
    }
    removeIn(directory_, {kSavedViews});
    removeIn(displayDirectory_, {kLastView, kRestore, kDiagnostics});
}

bool StateFiles::writable() const {
    if (!hasDirectory_) return false;
    for (const fs::path& folder : {directory_, displayDirectory_})
        if (::access((folder.empty() ? fs::path(".") : folder).c_str(), W_OK | X_OK) != 0) return false;
    return true;
}

std::vector<std::string> StateFiles::adoptEarlierFiles(const fs::path& earlier) {
    std::vector<std::string> moved;
    if (!hasDirectory_ || earlier == displayDirectory_) return moved;
    for (const std::string name : {kRestore, kLastView, kDiagnostics}) {
        const fs::path from = earlier / name;
        std::error_code error;
        const auto status = fs::symlink_status(from, error);
        if (error || !fs::is_regular_file(status) || exists(name)) continue;
        // A rename keeps the file whole and gives it to one taker; another file system takes a
        // copy that replaces the file at once, and then the earlier one goes.
        fs::rename(from, path(name), error);
        if (error == std::errc::cross_device_link) {
            const auto text = platform::readFile(from);
            error = text && platform::writeFileAtomically(path(name), *text)
                        ? std::error_code()
                        : std::make_error_code(std::errc::io_error);
            if (!error) fs::remove(from, error);
        }
        if (error) {
            logger_.error("Could not move " + from.string() + " to " + path(name).string() + ": " + error.message());
            continue;
        }
        logger_.info("Moved " + name + " from " + earlier.string() + " to " + displayDirectory_.string());
        moved.push_back(name);
    }
    return moved;
}

StateFiles::Read<nlohmann::json> StateFiles::readDocumentAt(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error))) return {};
    if (fs::is_symlink(fs::symlink_status(file, error)))
        return {std::nullopt, "it is a symbolic link, which is not followed"};
    const auto size = fs::file_size(file, error);
    if (error) return {std::nullopt, error.message()};
    if (size > kMaxFileBytes) return {std::nullopt, std::to_string(size) + " bytes is too large"};
    const auto text = platform::readFile(file);
    if (!text) return {std::nullopt, "the file cannot be read"};
    try {
        return {nlohmann::json::parse(*text), {}};
    } catch (const nlohmann::json::exception& parseError) {
        return {std::nullopt, std::string("not valid JSON (") + parseError.what() + ")"};
    }
}

template <class T>
StateFiles::Read<T> StateFiles::readAt(const fs::path& file, const std::function<T(const nlohmann::json&)>& decode) {
    auto document = readDocumentAt(file);
    if (!document.value) return {std::nullopt, std::move(document.problem)};
    try {
        return {decode(*document.value), {}};
    } catch (const std::exception& decodeError) {
        return {std::nullopt, decodeError.what()};
    }
}

std::optional<nlohmann::json> StateFiles::readDocument(const std::string& name) {
    if (!hasDirectory_) return std::nullopt;
    auto document = readDocumentAt(path(name));
    if (!document.problem.empty())
        logger_.error("State file " + name + " unreadable: " + document.problem, path(name).string());
    return std::move(document.value);
}

template <class T>
std::optional<T> StateFiles::read(const std::string& name, const std::function<T(const nlohmann::json&)>& decode) {
    if (!hasDirectory_) return std::nullopt;
    auto found = readAt(path(name), decode);
    if (!found.problem.empty())
        logger_.error("State file " + name + " unreadable: " + found.problem, path(name).string());
    if (found.value) known_[name] = true;
    return std::move(found.value);
}

std::optional<std::vector<SavedView>> StateFiles::readSavedViews() {
    return read<std::vector<SavedView>>(kSavedViews, SavedView::decodeList);
}

std::optional<SavedView> StateFiles::readLastView() { return read<SavedView>(kLastView, SavedView::fromJSON); }

std::optional<std::vector<RestoreEntry>> StateFiles::readRestore() {
    return read<std::vector<RestoreEntry>>(kRestore, RestoreEntry::decodeList);
}

StateFiles::Read<std::vector<RestoreEntry>> StateFiles::readRestoreAt(const fs::path& file) {
    return readAt<std::vector<RestoreEntry>>(file, RestoreEntry::decodeList);
}

void StateFiles::keepAsideIfUnreadable(const std::string& name, const Decoder& validate) {
    if (known_[name] || !exists(name)) return;
    std::string reason;  // the decoder's; readDocument logs its own
    if (const auto document = readDocument(name)) {
        try {
            validate(*document);
            known_[name] = true;
            return;
        } catch (const std::exception& decodeError) {
            reason = std::string(" (") + decodeError.what() + ")";
        }
    }
    const std::string stem = name + ".unreadable-" + StateCoding::utcText(now_ ? now_() : 0, "%Y%m%d-%H%M%S");
    const fs::path folder = path(name).parent_path();
    fs::path aside = folder / stem;
    std::error_code error;
    for (int n = 2; fs::exists(aside, error) && n < 1000; ++n) aside = folder / (stem + "-" + std::to_string(n));
    fs::rename(path(name), aside, error);
    if (error)
        logger_.error(
            "State file " + name + " unreadable" + reason + " and could not be kept aside: " + error.message(),
            path(name).string());
    else
        logger_.error("State file " + name + " unreadable" + reason + "; kept aside as " + aside.filename().string(),
                      aside.string());
}

bool StateFiles::write(const std::string& name, const std::string& text, const Decoder& validate) {
    if (!hasDirectory_) return false;
    // The same text again, while the file is still the one written last (a replaced or
    // removed file has another inode, size or time): nothing to write.
    const auto last = lastWritten_.find(name);
    if (last != lastWritten_.end() && last->second.text == text && stillWritten(name, last->second)) return true;
    lastWritten_.erase(name);
    if (validate) keepAsideIfUnreadable(name, validate);
    // The saved layouts are the user's own and written when the user saves one; the others are
    // rewritten by every arrangement and mean little after a crash of the whole system.
    const auto durability = name == kSavedViews ? platform::Durability::synced : platform::Durability::atomicOnly;
    if (!platform::writeFileAtomically(path(name), text, platform::kPrivateFile, durability)) {
        logger_.error("State file " + name + " could not be written", path(name).string());
        return false;
    }
    if (validate) known_[name] = true;
    if (const auto stamp = fileStamp(name)) lastWritten_[name] = {text, *stamp};
    return true;
}

std::optional<StateFiles::FileStamp> StateFiles::fileStamp(const std::string& name) const {
    struct stat info {};
    if (::stat(path(name).c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

bool StateFiles::stillWritten(const std::string& name, const WrittenText& written) const {
    return fileStamp(name) == written.stamp;
}

bool StateFiles::writeSavedViews(const std::vector<SavedView>& views) {
    return write(kSavedViews, compact(SavedView::encodeList(views)),
                 [](const nlohmann::json& json) { SavedView::decodeList(json); });
}

bool StateFiles::writeLastView(const SavedView& view) {
    return write(kLastView, compact(view.toJSON()), [](const nlohmann::json& json) { SavedView::fromJSON(json); });
}

bool StateFiles::writeRestore(const std::vector<RestoreEntry>& entries) {
    return write(kRestore, compact(RestoreEntry::encodeList(entries)),
                 [](const nlohmann::json& json) { RestoreEntry::decodeList(json); });
}

bool StateFiles::writeDiagnostics(const nlohmann::json& object) {
    // What the file says, its time stamp aside: a snapshot that differs only in its time
    // stamp is not written again.
    // Compared member by member, without a copy or a text of the snapshot.
    const auto sayingTheSame = [&] {
        if (!object.is_object() || !lastDiagnostics_.is_object()) return saysTheSame(object, lastDiagnostics_);
        std::size_t compared = 0;
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member.key() == kDiagnosticsTimestamp) continue;
            const auto last = lastDiagnostics_.find(member.key());
            if (last == lastDiagnostics_.end() || !saysTheSame(*last, member.value())) return false;
            ++compared;
        }
        return compared == lastDiagnostics_.size();
    };
    if (!lastDiagnostics_.is_null() && sayingTheSame() && holdsLastDiagnostics()) return true;
    // nlohmann::json keeps object members sorted by key, which is the order the file wants.
    const std::string text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!write(kDiagnostics, text, nullptr)) return false;
    lastDiagnostics_ = object;
    if (lastDiagnostics_.is_object()) lastDiagnostics_.erase(kDiagnosticsTimestamp);
    lastDiagnosticsBytes_ = text.size();
    lastDiagnosticsFile_.reset(::open(path(kDiagnostics).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    ++diagnosticsWrites_;
    return true;
}

bool StateFiles::holdsLastDiagnostics() const {
    if (lastDiagnostics_.is_null()) return false;
    if (lastDiagnosticsFile_.fd() < 0) return holds(kDiagnostics, lastDiagnosticsBytes_);
    // Removed, or replaced by another file (renamed over): the file written has no name left.
    struct stat info {};
    return ::fstat(lastDiagnosticsFile_.fd(), &info) == 0 && info.st_nlink > 0 &&
           static_cast<std::uintmax_t>(info.st_size) == lastDiagnosticsBytes_;
}

void StateFiles::OpenFile::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool StateFiles::holds(const std::string& name, std::uintmax_t bytes) const {
    std::error_code error;
    const auto size = fs::file_size(path(name), error);
    return !error && size == bytes;
}

bool StateFiles::remove(const std::string& name) {
    known_.erase(name);
    lastWritten_.erase(name);
    if (!hasDirectory_) return false;
    std::error_code error;
    return fs::remove(path(name), error) && !error;
}

}  // namespace arvelo
