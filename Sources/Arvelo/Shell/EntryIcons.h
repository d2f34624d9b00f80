// SPDX-License-Identifier: MIT
// EntryIcons.h: the "Icon=" of the installed desktop entry whose identifier or desktop ID is an
// application identity (letter case aside), for the views' icons. The entries come from the
// installed applications' reader, off the main thread: the first question asks for a read if
// none was made, and the answer is "" until one arrives; each read that brings news replaces
// the table and calls onChange (the shell drops the views' cached icons and redraws them).
#pragma once

#include "TenvikKit/Applications/InstalledApplicationsReader.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace arvelo {

// Held by a shared pointer (lookup() holds it weakly).
class EntryIcons : public std::enable_shared_from_this<EntryIcons> {
public:
    EntryIcons(std::shared_ptr<tenvik::InstalledApplicationsReader> reader, std::function<void()> onChange);
    EntryIcons(const EntryIcons&) = delete;
    EntryIcons& operator=(const EntryIcons&) = delete;

    // The icon name of an identity, "" when no entry names one (or none is read yet).
    std::string icon(const std::string& identity);
    // The same as a function for the views, answering "" once this is gone.
    std::function<std::string(const std::string&)> lookup();

private:
    void rebuild();

    std::shared_ptr<tenvik::InstalledApplicationsReader> reader_;
    std::function<void()> onChange_;
    platform::Subscription subscription_;
    std::map<std::string, std::string> icons_;  // by lower-case identifier and desktop ID
};

}  // namespace arvelo
