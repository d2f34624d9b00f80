// SPDX-License-Identifier: MIT
// FileReplacerTests.cpp: a file rewritten again and again is replaced whole each time, never
// written where a reader has it open, by filling the file the last write replaced (two files in
// turn, not a new one each time); whatever someone else did to the files between two writes
// (removed, replaced, moved, given a second name, a link put there) the path ends with the text
// written last and nobody else's file is written into; the kept file goes with the replacer.
#include "Platform/FileReplacer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileReplacerTest : public ::testing::Test {
protected:
    FileReplacerTest() {
        std::string pattern = (fs::temp_directory_path() / "vomira-replace-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        folder = pattern;
        file = folder / "restore.json";
    }
    ~FileReplacerTest() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::uint64_t inode(const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
        return found;
    }
    // The temporary files beside the state file.
    std::size_t temporaries() const {
        std::size_t count = 0;
        for (const auto& name : names()) count += name.starts_with(".restore.json.") ? 1 : 0;
        return count;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(FileReplacerTest, EachWriteReplacesTheFileWholeByFillingTheOneTheLastWriteReplaced) {
    std::set<std::uint64_t> inodes;
    {
        platform::FileReplacer replacer;
        std::ofstream(file) << "an earlier run's file";
        const std::vector<std::string> texts = {"first, rather long text", "second", "third: longer than the second",
                                                "", "fifth"};
        for (const std::string& text : texts) {
            // A reader that opened the file before the write still reads the old file whole.
            std::ifstream reader(file, std::ios::binary);
            const std::string before = read(file);
            ASSERT_TRUE(replacer.write(file, text));
            EXPECT_EQ(read(file), text);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), before);
            EXPECT_EQ(fs::status(file).permissions(), platform::kPrivateFile);
            EXPECT_EQ(temporaries(), 1u) << "after writing '" << text << "'";
            inodes.insert(inode(file));
        }
    }
    // The earlier run's file and the first write's, in turn: no new file after the first write.
    EXPECT_EQ(inodes.size(), 2u);
    EXPECT_EQ(names(), (std::set<std::string>{"restore.json"}));
    EXPECT_EQ(read(file), "fifth");
}

TEST_F(FileReplacerTest, WhatOthersDidBetweenTwoWritesLeavesThePathWithTheLastTextAndTheirFilesAlone) {
    struct Case {
        const char* what;
        // Done between the writes; answers a file of someone else's and the text it must keep.
        std::function<std::pair<fs::path, std::string>(const fs::path& folder, const fs::path& file)> disturb;
    };
    const auto kept = [](const fs::path& folder) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".restore.json.")) return entry.path();
        return fs::path();
    };
    const std::vector<Case> cases = {
        {"the file removed",
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             return std::pair<fs::path, std::string>{};
         }},
        {"the file replaced by another",
         [](const fs::path& folder, const fs::path& file) {
             std::ofstream(folder / "other") << "someone else's";
             fs::rename(folder / "other", file);
             return std::pair<fs::path, std::string>{};
         }},
        {"the file moved away and another put there",
         [](const fs::path& folder, const fs::path& file) {
             fs::rename(file, folder / "moved");
             std::ofstream(file) << "put there";
             return std::pair<fs::path, std::string>{folder / "moved", "second"};
         }},
        {"the file given a second name",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_hard_link(file, folder / "linked");
             return std::pair<fs::path, std::string>{folder / "linked", "second"};
         }},
        {"the kept file removed",
         [kept](const fs::path& folder, const fs::path&) {
             fs::remove(kept(folder));
             return std::pair<fs::path, std::string>{};
         }},
        {"the kept file given a second name",
         [kept](const fs::path& folder, const fs::path&) {
             fs::create_hard_link(kept(folder), folder / "linked");
             return std::pair<fs::path, std::string>{folder / "linked", "first"};
         }},
        {"a link put at the path",
         [](const fs::path& folder, const fs::path& file) {
             std::ofstream(folder / "target") << "the link's target";
             fs::remove(file);
             fs::create_symlink(folder / "target", file);
             return std::pair<fs::path, std::string>{folder / "target", "the link's target"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        platform::FileReplacer replacer;
        std::ofstream(file) << "an earlier run's file";
        ASSERT_TRUE(replacer.write(file, "first"));
        ASSERT_TRUE(replacer.write(file, "second"));
        const auto [theirs, theirText] = c.disturb(folder, file);
        for (const char* text : {"third", "fourth", "fifth"}) {
            ASSERT_TRUE(replacer.write(file, text));
            EXPECT_EQ(read(file), text);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
            EXPECT_LE(temporaries(), 1u);
        }
        if (!theirs.empty()) {
            EXPECT_EQ(read(theirs), theirText);
        }
    }
}

TEST_F(FileReplacerTest, AFailedWriteLeavesNothingBehind) {
    platform::FileReplacer replacer;
    EXPECT_FALSE(replacer.write(folder / "missing" / "restore.json", "text"));
    fs::create_directory(file);  // a folder where the file goes is refused, not replaced
    EXPECT_FALSE(replacer.write(file, "text"));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(names(), (std::set<std::string>{"restore.json"}));
}

}  // namespace
